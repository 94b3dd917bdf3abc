/*
 * Sorts the arguments into one of four actions and then prints the answer to it. Parsing touches
 * no stream, and answering takes its streams and version texts from the caller, so neither half
 * needs a display or global state.
 */
#include "app/rules/CommandLine.h"

#include "app/rules/ShellRules.h"

namespace shell {

namespace {

constexpr const char* kHelp =
    "Использование: quorix [--version | --help]\n"
    "\n"
    "Quorix — программа операторов онлайн-чата: вход по коду из письма, ПИН-код, кабинет\n"
    "сервиса в окне программы, уведомления о новых посетителях.\n"
    "\n"
    "  --version  показать версию и сборку\n"
    "  --help     показать эту справку\n"
    "\n"
    "QUORIX_PROFILE=ИМЯ в окружении даёт отдельный вход со своими настройками и данными.\n"
    "Настройки меняет quorix-defaults (см. man quorix-defaults).\n";

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == "--version") return {CommandLine::Action::version, ""};
  if (arguments.size() == 1 && arguments[0] == "--help") return {CommandLine::Action::help, ""};
  // The first unfamiliar argument is the one reported, even after a known one: "--help -x" names
  // "-x".
  for (const auto& argument : arguments)
    if (argument != "--version" && argument != "--help") return {CommandLine::Action::unknown, argument};
  // Only two or more known arguments get here, since a single one has returned above, so index 1
  // exists. "--version --help" names "--help".
  return {CommandLine::Action::unknown, arguments[1]};
}

int answerCommandLine(const CommandLine& command, const std::string& version, const std::string& build,
                      std::ostream& out, std::ostream& err) {
  switch (command.action) {
    case CommandLine::Action::run:
      return 0;
    case CommandLine::Action::version:
      out << versionLabel(version, build) << "\n";
      return 0;
    case CommandLine::Action::help:
      out << kHelp;
      return 0;
    case CommandLine::Action::unknown:
      break;
  }
  err << "quorix: неизвестный параметр «" << command.argument << "»\n"
      << "Использование: quorix [--version | --help]\n";
  // A wrong argument writes to `err` alone and gives a nonzero status, so a script reading `out`
  // gets nothing.
  return 2;
}

}  // namespace shell

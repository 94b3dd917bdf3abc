#include "app/rules/CommandLine.h"

#include <glib.h>
#include <glib/gi18n.h>

#include "app/rules/ShellRules.h"
#include "platform/core/Translation.h"

namespace shell {

namespace {

// The options understood, in the order GLib's parser met them (each time it did).
gboolean understood(const gchar* name, const gchar*, gpointer met, GError**) {
  static_cast<std::vector<std::string>*>(met)->emplace_back(name);
  return TRUE;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  std::vector<std::string> met;
  gchar** others = nullptr;
  const GOptionEntry entries[] = {
      {"version", 0, G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK, reinterpret_cast<gpointer>(understood), nullptr, nullptr},
      {"help", 0, G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK, reinterpret_cast<gpointer>(understood), nullptr, nullptr},
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_STRING_ARRAY, &others, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  GOptionContext* context = g_option_context_new(nullptr);
  // The help is ours, and an option not understood is named rather than refused by GLib.
  g_option_context_set_help_enabled(context, FALSE);
  g_option_context_set_ignore_unknown_options(context, TRUE);
  GOptionGroup* group = g_option_group_new(nullptr, nullptr, nullptr, &met, nullptr);
  g_option_group_add_entries(group, entries);
  g_option_context_set_main_group(context, group);
  std::vector<const gchar*> argv{"quorix"};
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  // GLib's parser takes out what it reads, so it gets a copy of its own.
  gchar** parsed = g_strdupv(const_cast<gchar**>(argv.data()));
  g_option_context_parse_strv(context, &parsed, nullptr);
  g_option_context_free(context);
  // Options GLib did not know stay in `parsed`, other arguments come in `others`; the first of
  // them, as given, is the one named.
  std::vector<std::string> strays;
  for (gchar** left = parsed + 1; *left; ++left) strays.emplace_back(*left);
  for (gchar** other = others; other && *other; ++other) strays.emplace_back(*other);
  g_strfreev(parsed);
  g_strfreev(others);
  for (const auto& argument : arguments)
    for (const auto& stray : strays)
      if (argument == stray) return {CommandLine::Action::unknown, argument};
  if (!strays.empty()) return {CommandLine::Action::unknown, strays.front()};
  if (met.empty()) return {};
  // Each option alone: with another, the second is the one not understood.
  if (met.size() > 1) return {CommandLine::Action::unknown, met[1]};
  return {met.front() == "--version" ? CommandLine::Action::version : CommandLine::Action::help, ""};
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
      out << _("Использование: quorix [--version | --help]\n"
               "\n"
               "Quorix — программа операторов онлайн-чата: вход по коду из письма, ПИН-код, кабинет\n"
               "сервиса в окне программы, уведомления о новых посетителях.\n"
               "\n"
               "  --version  показать версию и сборку\n"
               "  --help     показать эту справку\n"
               "\n"
               "QUORIX_PROFILE=ИМЯ в окружении даёт отдельный вход со своими настройками и данными.\n"
               "Настройки меняет quorix-defaults (см. man quorix-defaults).\n");
      return 0;
    case CommandLine::Action::unknown:
      break;
  }
  err << i18n::fill(_("quorix: неизвестный параметр «{}»\n"), {command.argument})
      << _("Использование: quorix [--version | --help]\n");
  return 2;
}

}  // namespace shell

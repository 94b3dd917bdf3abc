#pragma once
#include <ostream>
#include <string>
#include <vector>

// The client's command line, read by GLib's option parser: nothing, `--version` or `--help`.
// Nothing else is read, and no argument reaches the toolkit.
namespace shell {

struct CommandLine {
  enum class Action { run, version, help, unknown };
  Action action = Action::run;
  std::string argument;  // the argument not understood, with `unknown`
};

// `arguments` without the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Prints what `--version`, `--help` or a wrong argument ask for; the process's exit status.
int answerCommandLine(const CommandLine& command, const std::string& version, const std::string& build,
                      std::ostream& out, std::ostream& err);

}  // namespace shell

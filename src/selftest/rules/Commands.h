#pragma once
#include <optional>
#include <string>
#include <vector>

// The command file of the self-test directory and the texts written back.
namespace selftest {

// Lines separated by single line feeds; a carriage return before a line feed belongs to the
// line (so CR LF files are one line). Empty lines are dropped, nothing is trimmed.
std::vector<std::string> splitLines(const std::string& text);

struct Command {
  enum class Kind { type, popupText, keyReturn, js, state, toggleWindow, hide, responder, renderer, texts, action };
  Kind kind;
  std::string argument;  // the text after the prefix, or the whole line for an action
  bool operator==(const Command&) const = default;
};
// Matched in a fixed order: prefixes first, then exact words, then an action by its name.
Command parse(const std::string& line);

// What a script evaluation gave, as far as the result file cares.
struct ScriptResult {
  enum class Kind { error, none, string, number, boolean, other };
  Kind kind = Kind::none;
  std::string text;  // the error's description, the string, or JSON for other values
  double number = 0;
  bool boolean = false;
};
// "ERROR " + description, a string unchanged, a number in decimal, "nil" for no value.
std::string resultText(const ScriptResult& result);

// badge=LABEL|- notified=["line", ...] hidden=true|false, then downloads=["line", ...] when the
// window lists any.
std::string stateReport(const std::optional<std::string>& badge, const std::vector<std::string>& notified,
                        bool hidden, const std::vector<std::string>& downloads = {});
// A text as a double-quoted literal with quotes, backslashes and line breaks escaped.
std::string quoted(const std::string& text);

}  // namespace selftest

#include "selftest/rules/Commands.h"

#include <charconv>
#include <cmath>

namespace selftest {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A line feed after a carriage return is part of one "\r\n" unit, not a separator.
    if (c == '\n' && !(i > 0 && text[i - 1] == '\r')) {
      // Skipping empty pieces makes "a\n\nb" two lines, not three.
      if (!current.empty()) lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last line counts even without a line feed after it.
  if (!current.empty()) lines.push_back(current);
  return lines;
}

Command parse(const std::string& line) {
  using Kind = Command::Kind;
  auto after = [&](const std::string& prefix) -> std::optional<std::string> {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return std::nullopt;
  };
  if (auto rest = after("type:")) return {Kind::type, *rest};
  if (auto rest = after("popup-text:")) return {Kind::popupText, *rest};
  if (line == "key:return") return {Kind::keyReturn, {}};
  if (auto rest = after("js:")) return {Kind::js, *rest};
  if (line == "state") return {Kind::state, {}};
  if (line == "window") return {Kind::toggleWindow, {}};
  if (line == "hide") return {Kind::hide, {}};
  if (line == "responder") return {Kind::responder, {}};
  if (line == "renderer") return {Kind::renderer, {}};
  if (line == "texts") return {Kind::texts, {}};
  return {Kind::action, line};
}

std::string resultText(const ScriptResult& r) {
  switch (r.kind) {
    case ScriptResult::Kind::error:
      return "ERROR " + r.text;
    case ScriptResult::Kind::none:
      return "nil";
    case ScriptResult::Kind::string:
    case ScriptResult::Kind::other:
      return r.text;
    case ScriptResult::Kind::boolean:
      return r.boolean ? "true" : "false";
    case ScriptResult::Kind::number: {
      if (std::isnan(r.number)) return "nan";
      if (std::isinf(r.number)) return r.number > 0 ? "inf" : "-inf";
      // Whole numbers below 1e15 are exact in a double and fit a long long, so 3.0 gives "3" and
      // -0.0 gives "0"; 2.5 goes on to to_chars.
      if (r.number == std::trunc(r.number) && std::fabs(r.number) < 1e15)
        return std::to_string(static_cast<long long>(r.number));
      char buf[64];
      auto end = std::to_chars(buf, buf + sizeof buf, r.number).ptr;  // shortest round trip
      return std::string(buf, end);
    }
  }
  // Reached only by a kind outside the enum, since each case above returns.
  return "nil";
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

namespace {
std::string quotedList(const std::vector<std::string>& lines) {
  std::string list = "[";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) list += ", ";
    list += quoted(lines[i]);
  }
  return list + "]";
}
}  // namespace

std::string stateReport(const std::optional<std::string>& badge, const std::vector<std::string>& notified,
                        bool hidden, const std::vector<std::string>& downloads) {
  // The badge goes in bare while list entries are quoted, so a comma or line break inside an entry
  // cannot pass for a separator.
  std::string report =
      "badge=" + badge.value_or("-") + " notified=" + quotedList(notified) + " hidden=" + (hidden ? "true" : "false");
  if (!downloads.empty()) report += " downloads=" + quotedList(downloads);
  return report;
}

}  // namespace selftest

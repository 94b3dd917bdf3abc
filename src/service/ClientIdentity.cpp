/*
 * Builds the texts by which the client names itself and its system. runningOsVersion() gathers the
 * os-release text and the kernel release, osVersionFrom() chooses between them, and userAgentFor()
 * shortens the chosen version with majorMinor() and filters the name for use in a header. Apart
 * from that one read of the machine, results depend only on the arguments.
 */
#include "service/ClientIdentity.h"

#include <sys/utsname.h>

#include <cctype>
#include <map>

#include "base/Files.h"

namespace api {

namespace {

// The cast matters because isdigit() is undefined for negative values other than EOF, which a
// plain char can hold for non-ASCII bytes.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Leading decimal number of `text` from `pos`, advancing `pos`; nothing when none.
std::string number(std::string_view text, size_t& pos) {
  size_t begin = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  std::string digits(text.substr(begin, pos - begin));
  size_t nonZero = digits.find_first_not_of('0');
  if (digits.empty()) return digits;
  // Kept as text, so a long run of digits cannot overflow. Leading zeros go: "04" gives "4", so
  // majorMinor("24.04") is "24.4", and "000" gives "0".
  return nonZero == std::string::npos ? "0" : digits.substr(nonZero);  // decimal, no padding
}

// One os-release value: unquoted, or in single or double quotes with backslash escapes.
std::string unquote(std::string_view value) {
  if (value.size() < 2 || (value.front() != '"' && value.front() != '\'')) return std::string(value);
  char quote = value.front();
  std::string out;
  for (size_t i = 1; i < value.size() && value[i] != quote; ++i) {
    // Steps onto the escaped character, which the next line copies; an escaped double quote
    // therefore does not end the value.
    if (value[i] == '\\' && quote == '"' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

std::map<std::string, std::string> osReleaseFields(std::string_view text) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // On the last line the rest becomes an empty view, which ends the loop.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || line.empty() || line[0] == '#') continue;
    std::string_view value = line.substr(eq + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
    // A key that appears twice keeps its later value.
    fields[std::string(line.substr(0, eq))] = unquote(value);
  }
  return fields;
}

// The user agent is a header: keep printable ASCII and nothing that would unbalance its comment.
std::string headerSafe(std::string_view text) {
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f && c != '(' && c != ')' && c != '\\') out += c;
  }
  return out;
}

}  // namespace

std::string versionFrom(std::string_view raw) { return raw.empty() ? "0" : std::string(raw); }

std::string buildFrom(std::string_view raw) { return raw.empty() ? "\u2014" : std::string(raw); }

std::string majorMinor(std::string_view versionText) {
  size_t pos = 0;
  std::string major = number(versionText, pos);
  if (major.empty()) return {};
  std::string minor;
  // A missing or non-numeric minor part ends up as 0: "6.x" gives "6.0".
  if (pos < versionText.size() && versionText[pos] == '.') {
    ++pos;
    minor = number(versionText, pos);
  }
  return major + "." + (minor.empty() ? "0" : minor);
}

OsVersion osVersionFrom(std::string_view osRelease, std::string_view kernelRelease) {
  auto fields = osReleaseFields(osRelease);
  std::string name = headerSafe(fields["NAME"]);
  const std::string suffix = " GNU/Linux";
  // "Debian GNU/Linux" becomes "Debian".
  if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  const std::string& versionId = fields["VERSION_ID"];
  // Name and version are taken as a pair or not at all, so a distribution's name is never joined
  // to a kernel number.
  if (!name.empty() && !majorMinor(versionId).empty()) return {name, versionId};
  return {"Linux", std::string(kernelRelease)};
}

// The language lets one thread fill the static while others wait, so concurrent requests may call
// this.
const OsVersion& runningOsVersion() {
  // Neither changes while the process runs.
  static const OsVersion os = [] {
    auto text = files::read("/etc/os-release");
    if (!text) text = files::read("/usr/lib/os-release");
    struct utsname uts {};
    std::string kernel = ::uname(&uts) == 0 ? uts.release : "";
    return osVersionFrom(text.value_or(""), kernel);
  }();
  return os;
}

std::string userAgentFor(std::string_view version, std::string_view platformName,
                         std::string_view versionText) {
  std::string numbers = majorMinor(versionText);
  // Covers a version without a leading number, such as the empty kernel text left when uname()
  // fails.
  if (numbers.empty()) numbers = "0.0";
  return "Quorix-Mac/" + std::string(version) + " (" + headerSafe(platformName) + " " + numbers + ")";
}

}  // namespace api

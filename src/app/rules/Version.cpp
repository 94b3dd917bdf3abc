/*
 * Turns version texts into lists of numbers, compares them, and builds the update decision on that
 * comparison. decideUpdate tests the reply in a fixed order: its shape, its link, whether it is
 * newer, whether it was postponed, and last the optional package. The first test that fails
 * settles the outcome, apart from the package, which can only be left out.
 */
#include "app/rules/Version.h"

#include <algorithm>
#include <charconv>

namespace shell {

namespace {

std::int64_t pieceNumber(const std::string& piece) {
  const char* begin = piece.data();
  const char* end = begin + piece.size();
  const char* digits = begin;
  if (digits != end && (*digits == '+' || *digits == '-')) ++digits;
  // A bare sign or an empty piece has no digits and counts as 0.
  if (digits == end) return 0;
  for (const char* c = digits; c != end; ++c)
    if (*c < '0' || *c > '9') return 0;
  // from_chars takes a minus but not a plus; starting at the minus keeps INT64_MIN in range.
  const char* from = (*begin == '-') ? begin : digits;
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(from, end, value, 10);
  // A number too large for 64 bits sets an error here and also counts as 0.
  if (ec != std::errc() || ptr != end) return 0;
  return value;
}

}  // namespace

std::vector<std::int64_t> versionNumbers(const std::string& text) {
  std::vector<std::int64_t> numbers;
  size_t start = 0;
  while (start <= text.size()) {
    size_t dot = text.find('.', start);
    if (dot == std::string::npos) dot = text.size();
    if (dot > start) numbers.push_back(pieceNumber(text.substr(start, dot - start)));
    // After the last piece `dot` is the text's length, so this step passes the end and stops the
    // loop. "1..2" gives 1 and 2.
    start = dot + 1;
  }
  return numbers;
}

bool isNewer(const std::string& a, const std::string& b) {
  auto left = versionNumbers(a);
  auto right = versionNumbers(b);
  size_t length = std::max(left.size(), right.size());
  for (size_t i = 0; i < length; ++i) {
    std::int64_t x = i < left.size() ? left[i] : 0;
    std::int64_t y = i < right.size() ? right[i] : 0;
    // The first difference decides, by number and not by text: "1.10" is newer than "1.9", while
    // "1.4" and "1.4.0" are equal.
    if (x != y) return x > y;
  }
  return false;
}

}  // namespace shell

namespace shell {

bool isSafeDownloadLink(const Url& link, const Url& service) {
  if (link.host.empty()) return false;
  if (link.scheme == "https") return true;
  return link.scheme == "http" && service.scheme == "http" && link.host == service.host &&
         link.effectivePort() == service.effectivePort();
}

UpdateDecision decideUpdate(const APIResult& reply, bool silent, const std::string& running,
                            const std::string& skipVersion) {
  using Show = UpdateDecision::Show;
  // Prepared once for every early return below; a silent check turns a failure into showing
  // nothing.
  const UpdateDecision failure{silent ? Show::nothing : Show::failure, "", ""};
  const auto* object = std::get_if<nlohmann::json>(&reply);
  if (!object || !object->is_object()) return failure;
  auto mac = object->find("mac");
  auto url = object->find("url");
  if (mac == object->end() || !mac->is_string() || url == object->end() || !url->is_string()) return failure;
  const std::string version = mac->get<std::string>();
  const std::string link = url->get<std::string>();
  auto parsed = Url::parse(link);
  // The link is checked before the versions, so a reply with a refused link is a failure even when
  // nothing newer is announced.
  if (!parsed || !isSafeDownloadLink(*parsed, api::base())) return failure;
  if (!isNewer(version, running)) return {silent ? Show::nothing : Show::upToDate, "", ""};
  // Only the identical text is held back; a later version with another text is offered again.
  if (silent && skipVersion == version) return {};
  // Stays empty when the package link is absent or refused; the new version is then still offered
  // with `link`.
  std::string package;
  auto linux = object->find("linux_url");
  if (linux != object->end() && linux->is_string()) {
    auto parsedPackage = Url::parse(linux->get<std::string>());
    if (parsedPackage && isSafeDownloadLink(*parsedPackage, api::base())) package = linux->get<std::string>();
  }
  return {Show::newVersion, version, link, package};
}

}  // namespace shell

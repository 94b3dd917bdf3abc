/*
 * Splits a URL by positions: locate finds where scheme, authority and path lie, splitAuthority
 * takes the authority apart, and parse copies the pieces into a Url. The character check runs
 * first, so the later steps see only printable ASCII with whole percent escapes. Nothing is
 * decoded; only scheme and host change, to lower case. appending locates the parts again in the
 * kept text, so edits to the other fields do not reach its result.
 */
#include "service/Url.h"

#include <cctype>
#include <cstring>

namespace {

// Where the pieces of a URL text begin and end.
struct Layout {
  size_t schemeEnd = std::string::npos;  // index of ":" ending the scheme, or npos for a relative reference
  size_t authorityBegin = std::string::npos, authorityEnd = std::string::npos;
  size_t pathBegin = 0, pathEnd = 0;  // the tail ("?query#fragment") starts at pathEnd
};

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Characters no URL text holds unescaped; the platform's parser refuses them too.
bool allowedCharacters(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", c) != nullptr) return false;
    // Both digits must lie inside the text: "a%4" fails, "a%41" passes.
    if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
      return false;
  }
  return true;
}

bool isSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

Layout locate(const std::string& text) {
  Layout at;
  size_t pos = 0;
  // A colon ends a scheme only when it comes before any "/", "?" or "#": "/a:b" has no scheme,
  // while "localhost:80" gets the scheme "localhost" and the path "80".
  size_t stop = text.find_first_of(":/?#");
  if (stop != std::string::npos && stop > 0 && text[stop] == ':' &&
      std::isalpha(static_cast<unsigned char>(text[0])) != 0) {
    bool ok = true;
    for (size_t i = 0; i < stop; ++i) ok = ok && isSchemeChar(text[i]);
    if (ok) {
      at.schemeEnd = stop;
      pos = stop + 1;
    }
  }
  if (text.compare(pos, 2, "//") == 0) {
    at.authorityBegin = pos + 2;
    at.authorityEnd = text.find_first_of("/?#", at.authorityBegin);
    if (at.authorityEnd == std::string::npos) at.authorityEnd = text.size();
    pos = at.authorityEnd;
  }
  at.pathBegin = pos;
  at.pathEnd = text.find_first_of("?#", pos);
  if (at.pathEnd == std::string::npos) at.pathEnd = text.size();
  return at;
}

// host[:port] after any user info; false when it is malformed.
bool splitAuthority(const std::string& authority, Url& url) {
  // The last "@" ends the user info, which is dropped: "u@x@h" gives the host "h".
  size_t at = authority.rfind('@');
  std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
  std::string rest;
  if (!hostPort.empty() && hostPort[0] == '[') {
    // An IPv6 host keeps its brackets, so its own colons are not taken for the port's: "[::1]:80"
    // gives "[::1]" and ":80".
    size_t close = hostPort.find(']');
    if (close == std::string::npos) return false;
    url.host = hostPort.substr(0, close + 1);
    rest = hostPort.substr(close + 1);
  } else {
    size_t colon = hostPort.find(':');
    url.host = hostPort.substr(0, colon);
    if (colon != std::string::npos) rest = hostPort.substr(colon);
  }
  if (url.host.find_first_of("[]") != std::string::npos && url.host[0] != '[') return false;
  if (rest.empty()) return true;
  if (rest[0] != ':') return false;
  std::string digits = rest.substr(1);
  if (digits.empty()) return true;  // "host:" names no port
  // Five digits at most keep stoi from overflowing; the range check below then refuses values such
  // as 99999.
  if (digits.size() > 5) return false;
  for (char c : digits)
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  int port = std::stoi(digits);
  if (port > 65535) return false;
  url.port = port;
  return true;
}

}  // namespace

std::optional<Url> Url::parse(const std::string& text) {
  if (text.empty() || !allowedCharacters(text)) return std::nullopt;
  Layout at = locate(text);
  Url url;
  url.text = text;
  if (at.schemeEnd != std::string::npos) url.scheme = lower(text.substr(0, at.schemeEnd));
  if (at.authorityBegin != std::string::npos) {
    if (!splitAuthority(text.substr(at.authorityBegin, at.authorityEnd - at.authorityBegin), url))
      return std::nullopt;
    url.host = lower(url.host);
  }
  url.path = text.substr(at.pathBegin, at.pathEnd - at.pathBegin);
  // In "/a#b?c" the path ends at "#", so the "?" belongs to the fragment and the query stays
  // empty.
  if (at.pathEnd < text.size() && text[at.pathEnd] == '?') {
    size_t end = text.find('#', at.pathEnd);
    if (end == std::string::npos) end = text.size();
    url.query = text.substr(at.pathEnd + 1, end - at.pathEnd - 1);
  }
  return url;
}

std::string Url::origin() const {
  std::string out = (scheme.empty() ? std::string("https") : scheme) + "://" + host;
  // A named port is written even when it is the scheme's usual one, so two origin texts can differ
  // where effectivePort() agrees.
  if (port) out += ":" + std::to_string(*port);
  return out;
}

std::string Url::appending(const std::string& component) const {
  Layout at = locate(text);
  std::string head = text.substr(0, at.pathEnd);
  while (!head.empty() && head.size() > at.pathBegin && head.back() == '/') head.pop_back();
  size_t skip = component.find_first_not_of('/');
  std::string tail = skip == std::string::npos ? std::string() : component.substr(skip);
  return head + "/" + tail + text.substr(at.pathEnd);
}

int Url::effectivePort() const {
  if (port) return *port;
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return -1;
}

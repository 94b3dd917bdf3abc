#include "service/Url.h"

#include <glib.h>

#include <cctype>
#include <cstring>

namespace {

// Where the path of a URL text begins and ends; the tail ("?query#fragment") starts at its end.
struct Layout {
  size_t pathBegin = 0, pathEnd = 0;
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
  size_t stop = text.find_first_of(":/?#");
  if (stop != std::string::npos && stop > 0 && text[stop] == ':' &&
      std::isalpha(static_cast<unsigned char>(text[0])) != 0) {
    bool scheme = true;
    for (size_t i = 0; i < stop; ++i) scheme = scheme && isSchemeChar(text[i]);
    if (scheme) pos = stop + 1;
  }
  if (text.compare(pos, 2, "//") == 0) {
    pos = text.find_first_of("/?#", pos + 2);
    if (pos == std::string::npos) pos = text.size();
  }
  at.pathBegin = pos;
  at.pathEnd = text.find_first_of("?#", pos);
  if (at.pathEnd == std::string::npos) at.pathEnd = text.size();
  return at;
}

// The host as the same-origin checks compare it: lower case, an IPv6 literal in its brackets
// (with its zone's "%" escaped again); nothing when no host holds it.
std::optional<std::string> comparableHost(const char* host) {
  if (!host) return std::string();
  std::string out = lower(host);
  if (out.find_first_of("@[]") != std::string::npos) return std::nullopt;
  if (out.find(':') == std::string::npos) return out;
  std::string literal = "[";
  for (char c : out) literal += c == '%' ? std::string("%25") : std::string(1, c);
  return literal + "]";
}

}  // namespace

std::optional<Url> Url::parse(const std::string& text) {
  if (text.empty() || !allowedCharacters(text)) return std::nullopt;
  // The parts the same-origin checks compare come from GLib; the path and query are kept as
  // written (GLib would rewrite their escapes).
  char* scheme = nullptr;
  char* host = nullptr;
  int port = -1;
  if (!g_uri_split(text.c_str(), GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS), &scheme, nullptr, &host,
                   &port, nullptr, nullptr, nullptr, nullptr))
    return std::nullopt;
  auto hostName = comparableHost(host);
  Url url;
  url.scheme = scheme ? lower(scheme) : std::string();
  g_free(scheme);
  g_free(host);
  if (!hostName) return std::nullopt;
  url.host = *hostName;
  if (port >= 0) url.port = port;
  url.text = text;
  Layout at = locate(text);
  url.path = text.substr(at.pathBegin, at.pathEnd - at.pathBegin);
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

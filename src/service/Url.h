#pragma once
#include <optional>
#include <string>

// A URL split into the parts the client needs, by GLib's URI parser: a text without a scheme
// is a relative reference (no host). The host is unescaped and in lower case, as the web
// engine compares it; the path and query are as written.
struct Url {
  std::string scheme;  // lower case; empty for a relative reference
  std::string host;    // lower case; empty when none
  std::optional<int> port;
  std::string path;   // with its leading "/", or empty
  std::string query;  // without "?", may be empty
  std::string text;   // the text as given

  // Nothing for an empty text, or one holding spaces, controls, characters a URL never holds,
  // a broken percent escape or a malformed authority.
  static std::optional<Url> parse(const std::string& text);

  // scheme (or "https") + "://" + host + (":" + port when one is named).
  std::string origin() const;
  // This URL with `path` appended as a path component: exactly one "/" between them.
  std::string appending(const std::string& path) const;
  // The named port, else the scheme's usual one (80, 443); -1 when neither is known.
  int effectivePort() const;
};

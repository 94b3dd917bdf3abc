/*
 * Decides what becomes of a navigation, a response or a new window in the cabinet page. An address
 * goes through policyUrl first, and one that is missing or doesn't parse is refused; the order of
 * the tests then settles the outcome. The functions only return verdicts: launching an address or
 * showing a sign-out note is left to the caller.
 */
#include "cabinet/rules/NavigationPolicy.h"

#include <glib/gi18n.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "signin/rules/SignInNotes.h"

namespace cabinet {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The scheme as written: the pass-through test is case-sensitive.
std::string rawScheme(const Url& url) { return url.text.substr(0, url.scheme.size()); }

bool isExternal(const Url& url) {
  const std::string scheme = lower(url.scheme);
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool isPassThrough(const Url& url) {
  if (url.scheme.empty()) return false;
  const std::string scheme = rawScheme(url);
  return scheme == "blob" || scheme == "data" || scheme == "about";
}

bool isCabinetPath(const std::string& path) {
  return startsWith(path, "/app") || startsWith(path, "/static") || startsWith(path, "/api");
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::optional<Url> parsed(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return policyUrl(*text);
}

}  // namespace

std::optional<Url> policyUrl(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // A percent sign must be followed by two hex digits: "100%" becomes "100%25", while "%41"
    // stays.
    bool brokenPercent = c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]));
    if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", c) != nullptr || brokenPercent) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(c));
      escaped += hex;
    } else {
      escaped += static_cast<char>(c);
    }
  }
  auto url = Url::parse(escaped);
  // The parts come from the escaped copy, but text keeps the original, which rawScheme reads and a
  // launch hands on.
  if (url) url->text = text;
  return url;
}

bool isOurs(const Url& url, const Url& base) {
  return url.scheme == base.scheme && url.host == base.host && url.port == base.port;
}

NavigationVerdict decideNavigation(const std::optional<std::string>& text, bool shouldDownload, bool userGesture,
                                   const Url& base) {
  auto url = parsed(text);
  if (!url) return {};
  // Comes before the origin test, so a download from another site is accepted too.
  if (shouldDownload) return {Policy::download};
  if (isPassThrough(*url)) return {Policy::allow};
  NavigationVerdict verdict;
  if (isOurs(*url, base)) {
    // The verdict keeps its default policy, cancel: the sign-in page isn't loaded and the note
    // reports it instead.
    if (url->path == "/login" || url->path == "/") {
      bool elsewhere = url->query.find("reason=elsewhere") != std::string::npos;
      // Translated here: the note is the sign-in screen's and the notification's text.
      verdict.signOutNote = _(elsewhere ? signin::kNoteElsewhere : signin::kNoteSessionOver);
      return verdict;
    }
    if (isCabinetPath(url->path)) return {Policy::allow};
  }
  // The policy stays cancel even when launch is set. An address of our own outside the cabinet
  // paths, such as /help, also gets here.
  if (userGesture && isExternal(*url)) verdict.launch = url->text;
  return verdict;
}

// The header's case doesn't matter: "Attachment; filename=a.pdf" is a download.
Policy decideResponse(bool canShowType, const std::string& contentDisposition) {
  if (!canShowType) return Policy::download;
  return startsWith(lower(contentDisposition), "attachment") ? Policy::download : Policy::allow;
}

NewWindowVerdict decideNewWindow(const std::optional<std::string>& text, bool userGesture, const Url& base) {
  auto url = parsed(text);
  if (!url) return {};
  // No gesture is needed for /app; /static and /api aren't included here, so those open outside,
  // and only on a gesture.
  if (isOurs(*url, base) && startsWith(url->path, "/app")) return {true, std::nullopt};
  if (userGesture && isExternal(*url)) return {false, url->text};
  return {};
}

}  // namespace cabinet

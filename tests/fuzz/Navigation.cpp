/*
 * Drives the navigation rules with an arbitrary address, gesture, download request and service
 * base. navigation() unpacks these from the input, asks for one decision on a plain navigation and
 * one on a new window, then holds both against the same parsed address. The rules cover what may
 * open in the browser, what may load here and when a sign-out note may appear.
 */
#include <cctype>
#include <string>

#include "Targets.h"
#include "cabinet/rules/NavigationPolicy.h"

namespace fuzz {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The static array outlives the call, so the returned reference stays valid. The order of the
// bases is part of the input format: moving one changes what the kept inputs test.
const Url& baseFor(unsigned char pick) {
  static const Url bases[] = {*Url::parse("https://app.quorix.ru"), *Url::parse("http://127.0.0.1:8080"),
                              *Url::parse("https://[::1]:8443/base/"), *Url::parse("http://localhost")};
  return bases[pick % 4];
}

}  // namespace

// The first byte: bit 0 the operator's gesture, bit 1 a download asked for, bits 2–3 the
// service base; the rest is the address.
void navigation(std::string_view input) {
  if (input.empty()) return;
  const auto flags = static_cast<unsigned char>(input[0]);
  const bool gesture = flags & 1, download = flags & 2;
  // The shift also brings down the bits above 3, which baseFor drops by its modulo: 0x0E means no
  // gesture, a download, and entry 3, the localhost base.
  const Url& base = baseFor(flags >> 2);
  const std::string text(input.substr(1));

  auto url = cabinet::policyUrl(text);
  auto verdict = cabinet::decideNavigation(text, download, gesture, base);
  auto window = cabinet::decideNewWindow(text, gesture, base);

  // A launch from either decision must meet the same rules, and a decision without one is skipped.
  for (const auto* launch : {&verdict.launch, &window.launch}) {
    if (!*launch) continue;
    require(gesture, "only the operator's own action opens the browser");
    require(**launch == text, "the browser gets the very address");
    require(url.has_value(), "what opens is an address");
    const std::string scheme = lower(url->scheme);
    require(scheme == "http" || scheme == "https" || scheme == "mailto", "only web and mail addresses open");
  }
  if (verdict.policy == cabinet::Policy::download) require(download, "a download only when asked for");
  if (verdict.launch) require(verdict.policy == cabinet::Policy::cancel, "what opens outside is not loaded here");
  if (verdict.signOutNote) {
    require(url && cabinet::isOurs(*url, base), "only the service ends the session");
    require(url->path == "/login" || url->path == "/", "only from its sign-in page");
    require(verdict.policy == cabinet::Policy::cancel && !verdict.launch, "the sign-in page is not shown");
  }
  if (verdict.policy == cabinet::Policy::allow) {
    require(url.has_value(), "what loads is an address");
    // Cut from the text as given and not lowered, unlike the other scheme checks, so BLOB does not
    // count as pass-through and would have to meet the path rule.
    const std::string scheme = text.substr(0, url->scheme.size());
    const bool passThrough = scheme == "blob" || scheme == "data" || scheme == "about";
    const bool cabinetPath = cabinet::isOurs(*url, base) && (startsWith(url->path, "/app") ||
                                                            startsWith(url->path, "/static") ||
                                                            startsWith(url->path, "/api"));
    require(passThrough || cabinetPath, "only the service's pages and inline content load here");
  }
  if (window.loadHere) {
    require(url && cabinet::isOurs(*url, base) && startsWith(url->path, "/app"), "a window of the cabinet only");
    require(!window.launch, "one place for a window");
  }
  // Lowering the scheme makes FILE count as well; neither decision may launch it, and the plain
  // navigation may not allow it.
  if (url && lower(url->scheme) == "file") {
    require(!verdict.launch && !window.launch && verdict.policy != cabinet::Policy::allow, "file: stays refused");
  }
}

}  // namespace fuzz

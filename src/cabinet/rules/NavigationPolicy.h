#pragma once
#include <optional>
#include <string>

#include "service/Url.h"

// What happens to each navigation the cabinet page starts: it stays, becomes a download, goes
// to the operator's default application, or is refused. The service base URL is passed in so
// the rules read it once per decision.
namespace cabinet {

enum class Policy { cancel, allow, download };

struct NavigationVerdict {
  Policy policy = Policy::cancel;
  std::optional<std::string> launch;       // hand this URL to the default application
  std::optional<std::string> signOutNote;  // the service sent the page to its sign-in
};

struct NewWindowVerdict {
  bool loadHere = false;  // load the same request in the cabinet's own view
  std::optional<std::string> launch;
};

// The parts of a URL text as the policy reads them. Characters the engine leaves unescaped in
// a query ("{", "|", a lone "%") are escaped first, so any URL the engine hands over parses.
std::optional<Url> policyUrl(const std::string& text);

// Same scheme, host and port as the base; a port named on one side only differs.
bool isOurs(const Url& url, const Url& base);

// Only the operator's own click or key (`userGesture`) hands an address to the default
// application; a script or a frame that leaves the service by itself is refused. The rules do
// not know the frame: a frame's load of another site is refused like the page's.
NavigationVerdict decideNavigation(const std::optional<std::string>& url, bool shouldDownload, bool userGesture,
                                   const Url& base);
Policy decideResponse(bool canShowType, const std::string& contentDisposition);
NewWindowVerdict decideNewWindow(const std::optional<std::string>& url, bool userGesture, const Url& base);

}  // namespace cabinet

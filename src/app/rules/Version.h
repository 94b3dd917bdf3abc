#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "service/API.h"

// The client's dotted version texts ("1.4.2") against the one the service announces, and what
// the update check makes of the service's answer.
namespace shell {

// The numbers of a version text: split at every ".", empty pieces dropped, each piece a strict
// decimal with an optional sign; a piece that is anything else or does not fit counts as 0.
std::vector<std::int64_t> versionNumbers(const std::string& text);

// True when `a` is greater than `b`, position by position, a shorter list padded with 0.
bool isNewer(const std::string& a, const std::string& b);

struct UpdateDecision {
  enum class Show { nothing, failure, upToDate, newVersion };
  Show show = Show::nothing;
  std::string mac, url;  // with newVersion
  std::string package;   // the Linux package's own download, when the service names one
  bool operator==(const UpdateDecision&) const = default;
};

// Whether the update reply's link may be offered: an https address with a host, or one on
// the service's own origin (scheme, host and port of `service`). Anything else (file:, a
// custom scheme, plain http elsewhere) would be handed to the desktop to open.
bool isSafeDownloadLink(const Url& link, const Url& service);

// The reply of GET /api/app/version against the running version. A failed call, or a reply
// without a text `mac` and a text `url` that parses as a safe download link (against the
// service's base URL), is a failure; the silent check shows only a newer version, and not the
// one the operator postponed (`skipVersion`). A text `linux_url` that is a safe download link
// is the package's download (any other is left out).
UpdateDecision decideUpdate(const APIResult& reply, bool silent, const std::string& running,
                            const std::string& skipVersion);

}  // namespace shell

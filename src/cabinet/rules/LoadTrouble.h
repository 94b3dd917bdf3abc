#pragma once
#include <optional>
#include <string>

#include "service/Url.h"

namespace cabinet {

// Why the cabinet page did not come, as the banner tells it. Every kind but the operator's
// own stop is retried; none can be waved through (a certificate that fails is never
// accepted from here).
struct LoadTrouble {
  // stopped: the operator stopped the load (no retry; the reload brings it again).
  enum class Kind { unreachable, certificate, proxyRefused, proxyAuth, stopped };
  enum class Certificate { expired, notYetValid, wrongName, unknownAuthority, revoked, insecure, other };
  Kind kind = Kind::unreachable;
  std::string host;                  // the service's
  std::optional<std::string> proxy;  // "host:port" of the proxy the page goes through, if any
  Certificate certificate = Certificate::other;
  bool operator==(const LoadTrouble&) const = default;
};

// The reason to name for a certificate's verification flags (GTlsCertificateFlags bits): the
// one the operator can do most about first.
LoadTrouble::Certificate certificateProblem(unsigned flags);

// A main-frame response of the service's own origin that is not the page: a gateway's server
// error, or a proxy's answer (a refused CONNECT reaches the engine as a bare 4xx of a type it
// cannot show, a 407 asks for the proxy's password). Such a response is never shown and
// never saved as a download. Nothing for a page (or a download) of the service's own.
std::optional<LoadTrouble::Kind> notThePage(int status, bool mainFrame, bool canShowType,
                                            const std::optional<std::string>& uri, const Url& base,
                                            bool viaProxy);

// "host:port" of a proxy URL such as "http://proxy.example:3128"; the text itself when it
// does not parse.
std::string proxyName(const std::string& proxyUri);

// The banner's two lines: what is wrong, then the retry. The VPN advice only where the page
// goes straight to the service.
std::string bannerText(const LoadTrouble& trouble);

}  // namespace cabinet

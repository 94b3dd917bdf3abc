/*
 * Finds the proxy for a URL by asking GIO's resolver and picking the first usable answer. When
 * that gives nothing, inEffect looks through the environment variables in curl's manner.
 * displayName shortens the chosen proxy for showing.
 */
#include "service/SystemProxy.h"

#include <gio/gio.h>

#include <cstdlib>

#include "platform/core/GObjectPtr.h"
#include "service/Url.h"

namespace systemproxy {

std::optional<std::string> choose(const std::vector<std::string>& uris) {
  for (const auto& uri : uris) {
    auto url = Url::parse(uri);
    if (!url) continue;
    const std::string& scheme = url->scheme;
    if (scheme == "direct") return std::nullopt;
    if (scheme == "http" || scheme == "https" || scheme == "socks4" || scheme == "socks4a" ||
        scheme == "socks5" || scheme == "socks5h")
      return uri;
    // GNOME names a SOCKS host without its version; SOCKS 5 is what such hosts speak today.
    if (scheme == "socks") return "socks5" + uri.substr(uri.find(':'));
  }
  return std::nullopt;
}

std::optional<std::string> forUrl(const std::string& url) {
  GProxyResolver* resolver = g_proxy_resolver_get_default();  // not owned
  if (resolver == nullptr) return std::nullopt;
  // The lookup returns a null-terminated array the caller owns, or null on failure; g_strfreev
  // frees the strings along with it.
  GOwned<gchar*, g_strfreev> answers(g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, nullptr));
  if (answers == nullptr) return std::nullopt;
  std::vector<std::string> uris;
  for (gchar** it = answers.get(); *it != nullptr; ++it) uris.emplace_back(*it);
  return choose(uris);
}

std::optional<std::string> inEffect(const std::string& url) {
  if (auto proxy = forUrl(url)) return proxy;
  auto parsed = Url::parse(url);
  const bool https = parsed && parsed->scheme == "https";
  // curl reads the lower-case http_proxy only; the others in either case.
  const char* names[] = {https ? "https_proxy" : "http_proxy", https ? "HTTPS_PROXY" : nullptr, "all_proxy",
                         "ALL_PROXY"};
  // The null entry stands where plain http has no upper-case name. A variable set to an empty text
  // counts as unset, and the next name is tried.
  for (const char* name : names) {
    const char* value = name ? std::getenv(name) : nullptr;
    if (value && *value) return std::string(value);
  }
  return std::nullopt;
}

std::string displayName(const std::string& proxyUri) {
  // curl takes a proxy without a scheme as http.
  auto url = Url::parse(proxyUri.find("://") == std::string::npos ? "http://" + proxyUri : proxyUri);
  if (!url || url->host.empty()) return proxyUri;
  const int port = url->effectivePort();
  return port > 0 ? url->host + ":" + std::to_string(port) : url->host;
}

}  // namespace systemproxy

#pragma once
#include <optional>
#include <string>
#include <vector>

// The desktop's proxy settings for one URL, through GIO's default proxy resolver.
namespace systemproxy {

// The proxy to use, in the form curl takes; nothing means the desktop names none (or could
// not be asked), and curl then follows its proxy environment variables.
std::optional<std::string> forUrl(const std::string& url);

// The proxy a request to `url` goes through on the system's route: the desktop's, else the
// one curl takes from its environment variables (no_proxy aside).
std::optional<std::string> inEffect(const std::string& url);

// "host:port" of a proxy URL such as "http://proxy.example:3128", as the operator reads it;
// the text itself when it does not parse.
std::string displayName(const std::string& proxyUri);

// The decision behind forUrl on the resolver's answers, in their order: the first proxy curl
// can speak decides, "direct://" before it means none.
std::optional<std::string> choose(const std::vector<std::string>& uris);

}  // namespace systemproxy

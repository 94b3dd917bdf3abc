#pragma once
#include <optional>
#include <string>
#include <vector>

// The desktop's proxy settings for one URL, through GIO's default proxy resolver.
namespace systemproxy {

// The proxy to use, in the form curl takes; nothing means the desktop names none (or could
// not be asked), and curl then follows its proxy environment variables.
std::optional<std::string> forUrl(const std::string& url);

// The decision behind forUrl on the resolver's answers, in their order: the first proxy curl
// can speak decides, "direct://" before it means none.
std::optional<std::string> choose(const std::vector<std::string>& uris);

}  // namespace systemproxy

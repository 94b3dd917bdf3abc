#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/core/ProxyLoginKeeper.h"

// The user names and passwords of proxies that ask for them, by "host:port": those the
// operator gave in this run, else those a keeper (the desktop's secret store) remembers. Any
// thread. Nothing here is ever printed.
namespace proxylogins {

// The keeper from now on; null: none (nothing is remembered past this run).
void setKeeper(std::shared_ptr<Keeper> keeper);
std::shared_ptr<Keeper> keeper();

// For the rest of this run.
void use(const std::string& proxy, const Login& login);
// This run's login, else the keeper's (which may block).
std::optional<Login> find(const std::string& proxy);
// This run's login only; never blocks.
std::optional<Login> given(const std::string& proxy);
// The proxy refused it: gone from this run and from the keeper.
void refused(const std::string& proxy);

}  // namespace proxylogins

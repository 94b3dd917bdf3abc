#pragma once
#include "platform/core/ProxyLoginKeeper.h"

// Proxy logins in the desktop's secret store (the Secret Service on the session bus, through
// libsecret): one item per proxy, its user name an attribute, its password the secret. Calls
// block; the store may ask the operator to unlock it.
class SecretProxyLogins final : public proxylogins::Keeper {
 public:
  std::optional<proxylogins::Login> find(const std::string& proxy) override;
  bool remember(const std::string& proxy, const proxylogins::Login& login) override;
  void forget(const std::string& proxy) override;
};

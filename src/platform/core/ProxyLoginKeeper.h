#pragma once
#include <optional>
#include <string>

// A proxy's user name and password, and where remembered ones are kept (the desktop's secret
// store). Nothing of them is ever printed.
namespace proxylogins {

struct Login {
  std::string user, password;
  bool operator==(const Login&) const = default;
};

// Remembered logins by proxy ("host:port"). Its calls may block (a store on the session bus).
class Keeper {
 public:
  virtual ~Keeper() = default;
  virtual std::optional<Login> find(const std::string& proxy) = 0;
  virtual bool remember(const std::string& proxy, const Login& login) = 0;
  virtual void forget(const std::string& proxy) = 0;
};

}  // namespace proxylogins

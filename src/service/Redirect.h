#pragma once
#include <optional>
#include <string>

#include "service/Url.h"

// Which 3xx replies the client follows. The session cookie must never reach another origin,
// so only redirects within the same scheme, host and port are followed; any other 3xx reply
// is the reply of the call.
struct Redirect {
  static constexpr int kMaxHops = 5;

  std::string url;     // the absolute target
  std::string method;  // after the rewrite of 301/302/303
  bool keepBody = true;

  // The next request after a reply with `status` whose absolute target is `location`
  // (empty when the reply named none); nothing when the reply is final.
  static std::optional<Redirect> next(long status, const std::string& method, const Url& from,
                                      const std::string& location);
  static bool sameOrigin(const Url& a, const Url& b);
};

#include "cabinet/rules/SessionCookie.h"

namespace cabinet {

std::optional<SessionCookie> sessionCookie(const Url& base, const std::string& token, std::time_t now) {
  std::string host = base.host;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) return std::nullopt;
  SessionCookie cookie;
  cookie.value = token;
  cookie.domain = host;
  cookie.expires = now + static_cast<std::time_t>(kSessionCookieLifetime);
  // The URL type lowers the scheme; the rule looks at it as written.
  cookie.secure = base.text.rfind("https:", 0) == 0;
  return cookie;
}

}  // namespace cabinet

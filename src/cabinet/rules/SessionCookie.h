#pragma once
#include <ctime>
#include <optional>
#include <string>

#include "service/Url.h"

namespace cabinet {

inline constexpr long long kSessionCookieLifetime = 7776000;  // 90 days

// The session cookie the cabinet page is loaded with. HttpOnly: the page's requests carry it,
// its script never reads it. No other attribute is given.
struct SessionCookie {
  std::string name = "quorix_sid";
  std::string value;
  std::string domain;
  std::string path = "/";
  std::time_t expires = 0;
  bool secure = false;
  bool httpOnly = true;
};

// For the base URL's host; secure only when its scheme is written exactly "https". Nothing
// when the base URL has no host: the page is never loaded without its cookie.
std::optional<SessionCookie> sessionCookie(const Url& base, const std::string& token, std::time_t now);

}  // namespace cabinet

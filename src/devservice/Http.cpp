/*
 * Turns results into replies and Cookie headers into pairs for the routes. JSON errors go out
 * through the same function as other JSON, so both share one encoding and content type, while the
 * gateway page is HTML. A cookie lookup parses every Cookie header afresh on each call and keeps
 * nothing between calls.
 */
#include "devservice/Http.h"

namespace devservice {

namespace {

// The result is a view into the caller's text, empty when there is nothing but blanks.
std::string_view trimmed(std::string_view s) {
  const char* space = " \t";
  auto b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(space);
  return s.substr(b, e - b + 1);
}

}  // namespace

void sendJson(Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.setContent(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

void sendError(Response& res, const ServiceError& error) {
  sendJson(res, error.status, {{"detail", {{"code", error.code}, {"message", error.message}}}});
}

std::vector<std::pair<std::string, std::string>> parseCookies(std::string_view header) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!header.empty()) {
    auto semi = header.find(';');
    auto piece = trimmed(header.substr(0, semi));
    // The last piece has no semicolon after it; emptying the view is what ends the loop.
    header = semi == std::string_view::npos ? std::string_view{} : header.substr(semi + 1);
    auto eq = piece.find('=');
    if (eq == std::string_view::npos) continue;
    auto name = trimmed(piece.substr(0, eq));
    if (name.empty()) continue;
    // Only the first "=" splits, so "t=a=b" gives (t, a=b), and "t=" is kept with an empty value.
    out.emplace_back(std::string(name), std::string(trimmed(piece.substr(eq + 1))));
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> requestCookies(const Request& req) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t count = req.headerCount("Cookie");
  for (size_t i = 0; i < count; ++i) {
    // header() returns a temporary, which is fine because the pairs own their strings.
    auto pairs = parseCookies(req.header("Cookie", i));
    out.insert(out.end(), pairs.begin(), pairs.end());
  }
  return out;
}

std::optional<std::string> cookie(const Request& req, std::string_view name) {
  // A cookie sent with an empty value comes back as an empty string, not as absent.
  for (auto& [n, v] : requestCookies(req))
    if (n == name) return v;
  return std::nullopt;
}

std::string reasonPhrase(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Temporarily Unavailable";
    case 504:
      return "Gateway Time-out";
    default:
      return "Error";
  }
}

void sendGatewayPage(Response& res, int status) {
  std::string title = std::to_string(status) + " " + reasonPhrase(status);
  res.status = status;
  res.setContent("<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<center><h1>" +
                      title +
                      "</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n",
                  "text/html");
}

std::string ruCount(long n, const char* one, const char* few, const char* many) {
  long tens = n % 100, units = n % 10;
  const char* word = many;
  // 11 to 14 take the "many" form whatever their last digit: 21 gives one and 22 few, but 11 and
  // 112 give many.
  if (tens < 11 || tens > 14) {
    if (units == 1)
      word = one;
    else if (units >= 2 && units <= 4)
      word = few;
  }
  return std::to_string(n) + " " + word;
}

}  // namespace devservice

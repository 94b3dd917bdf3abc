#pragma once
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devservice {

// A refusal as the service phrases it: the status and the `detail` {code, message} body.
struct ServiceError {
  int status;
  std::string code;
  std::string message;
};

// Replies are always UTF-8 JSON; bytes that are not UTF-8 (echoed bodies) become U+FFFD
// rather than failing the reply.
void sendJson(httplib::Response& res, int status, const nlohmann::json& body);
void sendError(httplib::Response& res, const ServiceError& error);

// The body as a JSON object, or nothing when it is not one (empty, broken, another type).
std::optional<nlohmann::json> objectBody(const httplib::Request& req);

// Cookie pairs in order, from every Cookie header: "a=1; b=2" gives (a, 1), (b, 2).
// Pieces without "=" are skipped; names and values are taken as they stand.
std::vector<std::pair<std::string, std::string>> parseCookies(std::string_view header);
std::vector<std::pair<std::string, std::string>> requestCookies(const httplib::Request& req);

// The first cookie of that name, when the request carries it.
std::optional<std::string> cookie(const httplib::Request& req, std::string_view name);

// The page a gateway in front of the service shows when the backend is down.
void sendGatewayPage(httplib::Response& res, int status);
std::string reasonPhrase(int status);

// "через 1 секунду", "2 секунды", "5 секунд": the noun form that follows a count.
std::string ruCount(long n, const char* one, const char* few, const char* many);

}  // namespace devservice

#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devservice/HttpServer.h"
#include "devservice/ServiceError.h"

namespace devservice {

// The cookie that carries the session token.
inline constexpr std::string_view kSessionCookie = "quorix_sid";

// Replies are always UTF-8 JSON; bytes that are not UTF-8 (echoed bodies) become U+FFFD
// rather than failing the reply.
void sendJson(Response& res, int status, const nlohmann::json& body);
void sendError(Response& res, const ServiceError& error);

// Cookie pairs in order, from every Cookie header: "a=1; b=2" gives (a, 1), (b, 2).
// Pieces without "=" are skipped; names and values are taken as they stand.
std::vector<std::pair<std::string, std::string>> parseCookies(std::string_view header);
std::vector<std::pair<std::string, std::string>> requestCookies(const Request& req);

// The first cookie of that name, when the request carries it.
std::optional<std::string> cookie(const Request& req, std::string_view name);

// The page a gateway in front of the service shows when the backend is down.
void sendGatewayPage(Response& res, int status);
std::string reasonPhrase(int status);

// "через 1 секунду", "2 секунды", "5 секунд": the noun form that follows a count.
std::string ruCount(long n, const char* one, const char* few, const char* many);

}  // namespace devservice

// The client's JSON calls.
#include "devservice/DevService.h"
#include "devservice/Http.h"
#include "devservice/JsonBody.h"

namespace devservice {

namespace {

// The shared 401 for a request without a live session, sent by logout and me.
const ServiceError kUnauthorized{401, "unauthorized", "Сессия не найдена — войдите снова"};

}  // namespace

void DevService::addApiRoutes() {
  server_->route("POST", "/api/app/login/email", route(&DevService::loginEmail));
  server_->route("POST", "/api/app/login/code", route(&DevService::loginCode));
  server_->route("POST", "/api/auth/logout", route(&DevService::logout));
  server_->route("GET", "/api/app/version", route(&DevService::version));
  server_->route("GET", "/api/me", route(&DevService::me));
}

// First step of signing in: requestCode issues a code, and the reply carries the challenge that
// loginCode must get back together with that code.
void DevService::loginEmail(const Request& req, Response& res) {
  JsonBody body(req.body);
  auto email = body.text("email", JsonBody::Need::required);
  if (!body.valid()) return sendError(res, {422, "invalid", "Укажите адрес почты"});

  // valid() has passed, so the required email holds a value.
  auto outcome = signIn_.requestCode(*email);
  if (auto* error = std::get_if<ServiceError>(&outcome)) return sendError(res, *error);
  auto& issued = std::get<SignIn::Issued>(outcome);
  // The code leaves through this optional callback; the reply doesn't contain it.
  if (options_.onCode) options_.onCode(issued.email, issued.code);
  sendJson(res, 200, {{"challenge", issued.challenge}, {"resend_after", issued.resendAfter}});
}

// Second step: submitCode yields either an error or the email, and a session is opened only for
// the latter.
void DevService::loginCode(const Request& req, Response& res) {
  JsonBody body(req.body);
  auto challenge = body.text("challenge", JsonBody::Need::required);
  auto code = body.text("code", JsonBody::Need::required);
  if (!body.valid()) return sendError(res, {422, "invalid", "Укажите запрос и код"});

  auto outcome = signIn_.submitCode(*challenge, *code);
  if (auto* error = std::get_if<ServiceError>(&outcome)) return sendError(res, *error);
  auto& email = std::get<std::string>(outcome);
  auto token = sessions_.open(email);
  // For a browser signing in by hand; the client keeps the token itself.
  res.setHeader("Set-Cookie", std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly");
  sendJson(res, 200, {{"token", token}, {"user", {{"email", email}}}});
}

void DevService::logout(const Request& req, Response& res) {
  auto sid = cookie(req, kSessionCookie);
  // A missing cookie and a sid that close() rejects get the same 401; the short circuit keeps an
  // absent sid from being dereferenced.
  if (!sid || !sessions_.close(*sid)) return sendError(res, kUnauthorized);
  std::string cleared(kSessionCookie);
  // Max-Age=0 with the same name and path makes the browser drop the cookie set by loginCode.
  cleared += "=; Path=/; Max-Age=0; HttpOnly";
  res.setHeader("Set-Cookie", cleared);
  sendJson(res, 200, nlohmann::json::object());
}

void DevService::version(const Request&, Response& res) {
  // Starts from the configured values, then lets announced_ override them key by key: {"mac":
  // null} drops mac, and a new key is added.
  nlohmann::json reply{{"mac", options_.macVersion}, {"url", origin() + "/download"}};
  {
    // Held only while announced_ is read; the reply is sent after the lock is released.
    std::lock_guard lock(versionMutex_);
    for (auto& [key, value] : announced_.items()) {
      if (value.is_null())
        reply.erase(key);
      else
        reply[key] = value;
    }
  }
  sendJson(res, 200, reply);
}

void DevService::me(const Request& req, Response& res) {
  auto email = sessionEmail(req);
  if (!email) return sendError(res, kUnauthorized);
  sendJson(res, 200, {{"email", *email}});
}

}  // namespace devservice

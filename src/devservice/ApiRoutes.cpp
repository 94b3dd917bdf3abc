// The client's JSON calls.
#include "devservice/DevService.h"
#include "devservice/Http.h"

namespace devservice {

namespace {

const ServiceError kUnauthorized{401, "unauthorized", "Сессия не найдена — войдите снова"};

// A text member of the body, or nothing when the body or the member is not what it should be.
std::optional<std::string> textMember(const std::optional<nlohmann::json>& body, const char* key) {
  if (!body) return std::nullopt;
  auto it = body->find(key);
  if (it == body->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

void DevService::addApiRoutes() {
  server_->Post("/api/app/login/email", route(&DevService::loginEmail));
  server_->Post("/api/app/login/code", route(&DevService::loginCode));
  server_->Post("/api/auth/logout", route(&DevService::logout));
  server_->Get("/api/app/version", route(&DevService::version));
  server_->Get("/api/me", route(&DevService::me));
}

void DevService::loginEmail(const httplib::Request& req, httplib::Response& res) {
  auto email = textMember(objectBody(req), "email");
  if (!email) return sendError(res, {422, "invalid", "Укажите адрес почты"});

  auto outcome = signIn_.requestCode(*email);
  if (auto* error = std::get_if<ServiceError>(&outcome)) return sendError(res, *error);
  auto& issued = std::get<SignIn::Issued>(outcome);
  if (options_.onCode) options_.onCode(issued.email, issued.code);
  sendJson(res, 200, {{"challenge", issued.challenge}, {"resend_after", issued.resendAfter}});
}

void DevService::loginCode(const httplib::Request& req, httplib::Response& res) {
  auto body = objectBody(req);
  auto challenge = textMember(body, "challenge");
  auto code = textMember(body, "code");
  if (!challenge || !code) return sendError(res, {422, "invalid", "Укажите запрос и код"});

  auto outcome = signIn_.submitCode(*challenge, *code);
  if (auto* error = std::get_if<ServiceError>(&outcome)) return sendError(res, *error);
  auto& email = std::get<std::string>(outcome);
  auto token = sessions_.open(email);
  // For a browser signing in by hand; the client keeps the token itself.
  res.set_header("Set-Cookie", "quorix_sid=" + token + "; Path=/; HttpOnly");
  sendJson(res, 200, {{"token", token}, {"user", {{"email", email}}}});
}

void DevService::logout(const httplib::Request& req, httplib::Response& res) {
  auto sid = cookie(req, "quorix_sid");
  if (!sid || !sessions_.close(*sid)) return sendError(res, kUnauthorized);
  res.set_header("Set-Cookie", "quorix_sid=; Path=/; Max-Age=0; HttpOnly");
  sendJson(res, 200, nlohmann::json::object());
}

void DevService::version(const httplib::Request&, httplib::Response& res) {
  nlohmann::json reply{{"mac", options_.macVersion}, {"url", origin() + "/download"}};
  {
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

void DevService::me(const httplib::Request& req, httplib::Response& res) {
  auto email = sessionEmail(req);
  if (!email) return sendError(res, kUnauthorized);
  sendJson(res, 200, {{"email", *email}});
}

}  // namespace devservice

// Control endpoints under /dev/ for tests and a person at the keyboard. No authentication:
// the service listens on loopback only.
#include "devservice/DevService.h"
#include "devservice/Http.h"

namespace devservice {

namespace {

const ServiceError kInvalid{422, "invalid", "Некорректный запрос"};

std::optional<std::string> emailParam(const httplib::Request& req) {
  if (!req.has_param("email")) return std::nullopt;
  return req.get_param_value("email");
}

// An empty body counts as {} for the endpoints whose members are all optional.
std::optional<nlohmann::json> optionalObjectBody(const httplib::Request& req) {
  if (req.body.find_first_not_of(" \t\r\n") == std::string::npos) return nlohmann::json::object();
  return objectBody(req);
}

bool isInteger(const nlohmann::json& v) { return v.is_number_integer(); }

}  // namespace

void DevService::addControlRoutes() {
  server_->Get("/dev/mailbox", route(&DevService::devMailbox));
  server_->Get("/dev/mailbox/latest", route(&DevService::devLatestCode));
  server_->Get("/dev/requests", route(&DevService::devRequests));
  server_->Delete("/dev/requests", route(&DevService::devClearRequests));
  server_->Post("/dev/version", route(&DevService::devVersion));
  server_->Post("/dev/revoke", route(&DevService::devRevoke));
  server_->Get("/dev/sessions", route(&DevService::devSessions));
  server_->Post("/dev/fail", route(&DevService::devFail));
}

void DevService::devMailbox(const httplib::Request& req, httplib::Response& res) {
  auto mails = nlohmann::json::array();
  for (auto& m : signIn_.mailbox(emailParam(req))) {
    mails.push_back({{"to", m.to},
                     {"from", m.from},
                     {"subject", m.subject},
                     {"text", m.text},
                     {"code", m.code},
                     {"at", m.at}});
  }
  sendJson(res, 200, {{"mails", mails}});
}

void DevService::devLatestCode(const httplib::Request& req, httplib::Response& res) {
  auto mails = signIn_.mailbox(emailParam(req));
  if (mails.empty()) return sendError(res, {404, "not_found", "Писем нет"});
  sendJson(res, 200, {{"code", mails.back().code}});
}

void DevService::devRequests(const httplib::Request&, httplib::Response& res) {
  sendJson(res, 200, {{"requests", log_.entries()}});
}

void DevService::devClearRequests(const httplib::Request&, httplib::Response& res) {
  log_.clear();
  sendJson(res, 200, nlohmann::json::object());
}

// {"mac"?, "url"?}: text announces that value, null leaves the member out of the reply.
void DevService::devVersion(const httplib::Request& req, httplib::Response& res) {
  auto body = objectBody(req);
  if (!body) return sendError(res, kInvalid);
  for (const char* key : {"mac", "url"}) {
    auto it = body->find(key);
    if (it != body->end() && !it->is_string() && !it->is_null()) return sendError(res, kInvalid);
  }
  {
    std::lock_guard lock(versionMutex_);
    for (const char* key : {"mac", "url"})
      if (body->contains(key)) announced_[key] = (*body)[key];
  }
  version(req, res);
}

// {"email"?, "reason"?}: ends every session or that address's; the reason (default
// "revoked", or "elsewhere") is what the pages will tell the browser.
void DevService::devRevoke(const httplib::Request& req, httplib::Response& res) {
  auto body = optionalObjectBody(req);
  if (!body) return sendError(res, kInvalid);
  std::optional<std::string> email;
  std::string reason = "revoked";
  if (auto it = body->find("email"); it != body->end() && !it->is_null()) {
    if (!it->is_string()) return sendError(res, kInvalid);
    email = it->get<std::string>();
  }
  if (auto it = body->find("reason"); it != body->end()) {
    if (!it->is_string() || it->get<std::string>().empty()) return sendError(res, kInvalid);
    reason = it->get<std::string>();
  }
  auto count =
      sessions_.revoke(email ? std::optional<std::string_view>(*email) : std::nullopt, reason);
  sendJson(res, 200, {{"revoked", count}});
}

void DevService::devSessions(const httplib::Request&, httplib::Response& res) {
  sendJson(res, 200, {{"sessions", sessions_.liveEmails()}});
}

// {"path", "status"? = 502, "times"? = 1}; times 0 cancels the plan for that path.
void DevService::devFail(const httplib::Request& req, httplib::Response& res) {
  auto body = objectBody(req);
  if (!body) return sendError(res, kInvalid);
  auto path = body->find("path");
  if (path == body->end() || !path->is_string() || path->get<std::string>().rfind('/', 0) != 0)
    return sendError(res, kInvalid);
  int status = 502, times = 1;
  if (auto it = body->find("status"); it != body->end()) {
    if (!isInteger(*it) || *it < 400 || *it > 599) return sendError(res, kInvalid);
    status = it->get<int>();
  }
  if (auto it = body->find("times"); it != body->end()) {
    if (!isInteger(*it) || *it < 0 || *it > 1000000) return sendError(res, kInvalid);
    times = it->get<int>();
  }
  faults_.plan(path->get<std::string>(), status, times);
  sendJson(res, 200, {{"path", *path}, {"status", status}, {"times", times}});
}

}  // namespace devservice

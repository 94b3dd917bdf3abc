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

// A member that may be left out or null; present, it must be text. False for a wrong type.
bool optionalText(const nlohmann::json& body, const char* key, std::optional<std::string>& out) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// A conversation id, as text or a whole number, that may be left out.
bool optionalDialog(const nlohmann::json& body, std::optional<std::string>& out) {
  auto it = body.find("dialog");
  if (it == body.end() || it->is_null()) return true;
  if (it->is_number_unsigned()) {
    out = std::to_string(it->get<unsigned long long>());
    return true;
  }
  if (!it->is_string() || it->get<std::string>().empty()) return false;
  out = it->get<std::string>();
  return true;
}

void sendPosted(httplib::Response& res,
                const std::variant<devservice::Cabinet::Posted, ServiceError>& outcome) {
  if (auto* error = std::get_if<ServiceError>(&outcome)) return sendError(res, *error);
  auto& posted = std::get<devservice::Cabinet::Posted>(outcome);
  sendJson(res, 200, {{"dialog", posted.dialog}, {"tab", posted.tab}, {"seq", posted.seq}});
}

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
  server_->Post("/dev/visitor/message", route(&DevService::devVisitorMessage));
  server_->Post("/dev/visitor/handoff", route(&DevService::devVisitorHandoff));
  server_->Post("/dev/replies/fail", route(&DevService::devFailReplies));
  server_->Get("/dev/replies", route(&DevService::devReplies));
  server_->Get("/dev/answers", route(&DevService::devAnswers));
  server_->Get("/dev/dialogs", route(&DevService::devDialogs));
  server_->Post("/dev/files", route(&DevService::devPutFile));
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

// {"text", "visitor"?, "site"?, "dialog"?}: a visitor writes; without a dialog a new
// conversation starts in the queue.
void DevService::devVisitorMessage(const httplib::Request& req, httplib::Response& res) {
  auto body = objectBody(req);
  std::optional<std::string> text, visitor, site, dialog;
  if (!body || !optionalText(*body, "text", text) || !text ||
      !optionalText(*body, "visitor", visitor) || !optionalText(*body, "site", site) ||
      !optionalDialog(*body, dialog))
    return sendError(res, kInvalid);
  sendPosted(res, cabinet_.visitorWrites(dialog, visitor, site, *text));
}

// {"dialog"?, "from"?, "note"?}: a colleague hands a conversation over to the operator.
void DevService::devVisitorHandoff(const httplib::Request& req, httplib::Response& res) {
  auto body = optionalObjectBody(req);
  std::optional<std::string> dialog, from, note;
  if (!body || !optionalDialog(*body, dialog) || !optionalText(*body, "from", from) ||
      !optionalText(*body, "note", note))
    return sendError(res, kInvalid);
  sendPosted(res, cabinet_.handOver(dialog, from, note));
}

// {"times"? = 1, "status"? = 500, "message"?}: the next replies answer that error; times 0
// cancels.
void DevService::devFailReplies(const httplib::Request& req, httplib::Response& res) {
  auto body = optionalObjectBody(req);
  if (!body) return sendError(res, kInvalid);
  Cabinet::ReplyPlan plan{1, 500, "Не удалось доставить ответ посетителю"};
  if (auto it = body->find("times"); it != body->end()) {
    if (!isInteger(*it) || *it < 0 || *it > 1000000) return sendError(res, kInvalid);
    plan.times = it->get<int>();
  }
  if (auto it = body->find("status"); it != body->end()) {
    if (!isInteger(*it) || *it < 400 || *it > 599) return sendError(res, kInvalid);
    plan.status = it->get<int>();
  }
  std::optional<std::string> message;
  if (!optionalText(*body, "message", message)) return sendError(res, kInvalid);
  if (message) plan.message = *message;
  cabinet_.failReplies(plan);
  sendJson(res, 200, {{"times", plan.times}, {"status", plan.status}, {"message", plan.message}});
}

void DevService::devReplies(const httplib::Request&, httplib::Response& res) {
  sendJson(res, 200, {{"replies", cabinet_.replies()}});
}

void DevService::devAnswers(const httplib::Request&, httplib::Response& res) {
  sendJson(res, 200, {{"answers", cabinet_.answers()}});
}

void DevService::devDialogs(const httplib::Request&, httplib::Response& res) {
  sendJson(res, 200, {{"dialogs", cabinet_.conversations()}});
}

// {"name", "text", "type"?}: a file the cabinet serves as an attachment at /app/files/NAME.
void DevService::devPutFile(const httplib::Request& req, httplib::Response& res) {
  auto body = objectBody(req);
  std::optional<std::string> name, text, type;
  if (!body || !optionalText(*body, "name", name) || !name ||
      !optionalText(*body, "text", text) || !text || !optionalText(*body, "type", type))
    return sendError(res, kInvalid);
  if (auto error = downloads_.put(*name, type.value_or("text/plain; charset=utf-8"), *text))
    return sendError(res, *error);
  sendJson(res, 200, {{"name", *name}, {"url", "/app/files/" + *name}});
}

}  // namespace devservice

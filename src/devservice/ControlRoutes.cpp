// Control endpoints under /dev/ for tests and a person at the keyboard. No authentication:
// the service listens on loopback only.
#include "devservice/DevService.h"
#include "devservice/Http.h"
#include "devservice/JsonBody.h"

namespace devservice {

namespace {

const ServiceError kInvalid{422, "invalid", "Некорректный запрос"};

std::optional<std::string> emailParam(const Request& req) {
  if (!req.hasParam("email")) return std::nullopt;
  return req.param("email");
}

using Need = JsonBody::Need;
constexpr auto kEmptyIsObject = JsonBody::Empty::object;

void sendPosted(Response& res,
                const std::variant<devservice::Cabinet::Posted, ServiceError>& outcome) {
  if (auto* error = std::get_if<ServiceError>(&outcome)) return sendError(res, *error);
  auto& posted = std::get<devservice::Cabinet::Posted>(outcome);
  sendJson(res, 200, {{"dialog", posted.dialog}, {"tab", posted.tab}, {"seq", posted.seq}});
}

}  // namespace

void DevService::addControlRoutes() {
  server_->route("GET", "/dev/mailbox", route(&DevService::devMailbox));
  server_->route("GET", "/dev/mailbox/latest", route(&DevService::devLatestCode));
  server_->route("GET", "/dev/requests", route(&DevService::devRequests));
  server_->route("DELETE", "/dev/requests", route(&DevService::devClearRequests));
  server_->route("POST", "/dev/version", route(&DevService::devVersion));
  server_->route("POST", "/dev/revoke", route(&DevService::devRevoke));
  server_->route("GET", "/dev/sessions", route(&DevService::devSessions));
  server_->route("POST", "/dev/fail", route(&DevService::devFail));
  server_->route("POST", "/dev/visitor/message", route(&DevService::devVisitorMessage));
  server_->route("POST", "/dev/visitor/handoff", route(&DevService::devVisitorHandoff));
  server_->route("POST", "/dev/replies/fail", route(&DevService::devFailReplies));
  server_->route("GET", "/dev/replies", route(&DevService::devReplies));
  server_->route("GET", "/dev/answers", route(&DevService::devAnswers));
  server_->route("GET", "/dev/dialogs", route(&DevService::devDialogs));
  server_->route("GET", "/dev/served", route(&DevService::devServed));
  server_->route("POST", "/dev/files", route(&DevService::devPutFile));
}

void DevService::devMailbox(const Request& req, Response& res) {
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

void DevService::devLatestCode(const Request& req, Response& res) {
  auto mails = signIn_.mailbox(emailParam(req));
  if (mails.empty()) return sendError(res, {404, "not_found", "Писем нет"});
  sendJson(res, 200, {{"code", mails.back().code}});
}

void DevService::devRequests(const Request&, Response& res) {
  sendJson(res, 200, {{"requests", log_.entries()}});
}

void DevService::devClearRequests(const Request&, Response& res) {
  log_.clear();
  sendJson(res, 200, nlohmann::json::object());
}

// {"mac"?, "url"?, "linux_url"?}: text announces that value, null leaves the member out of
// the reply. `linux_url`, the Linux package's own download, is absent until announced.
void DevService::devVersion(const Request& req, Response& res) {
  JsonBody body(req.body);
  auto mac = body.textOrNull("mac");
  auto url = body.textOrNull("url");
  auto linuxUrl = body.textOrNull("linux_url");
  if (!body.valid()) return sendError(res, kInvalid);
  {
    std::lock_guard lock(versionMutex_);
    if (mac) announced_["mac"] = *mac;
    if (url) announced_["url"] = *url;
    if (linuxUrl) announced_["linux_url"] = *linuxUrl;
  }
  version(req, res);
}

// {"email"?, "reason"?}: ends every session or that address's; the reason (default
// "revoked", or "elsewhere") is what the pages will tell the browser.
void DevService::devRevoke(const Request& req, Response& res) {
  JsonBody body(req.body, kEmptyIsObject);
  auto email = body.text("email");
  auto reason = body.nonEmptyText("reason").value_or("revoked");
  if (!body.valid()) return sendError(res, kInvalid);
  auto count =
      sessions_.revoke(email ? std::optional<std::string_view>(*email) : std::nullopt, reason);
  sendJson(res, 200, {{"revoked", count}});
}

void DevService::devSessions(const Request&, Response& res) {
  sendJson(res, 200, {{"sessions", sessions_.liveEmails()}});
}

// {"path", "status"? = 502, "times"? = 1}; times 0 cancels the plan for that path.
void DevService::devFail(const Request& req, Response& res) {
  JsonBody body(req.body);
  auto path = body.text("path", Need::required);
  int status = static_cast<int>(body.integer("status", 400, 599).value_or(502));
  int times = static_cast<int>(body.integer("times", 0, 1000000).value_or(1));
  if (!body.valid() || path->rfind('/', 0) != 0) return sendError(res, kInvalid);
  faults_.plan(*path, status, times);
  sendJson(res, 200, {{"path", *path}, {"status", status}, {"times", times}});
}

// {"text", "visitor"?, "site"?, "dialog"?}: a visitor writes; without a dialog a new
// conversation starts in the queue.
void DevService::devVisitorMessage(const Request& req, Response& res) {
  JsonBody body(req.body);
  auto text = body.text("text", Need::required);
  auto visitor = body.text("visitor");
  auto site = body.text("site");
  auto dialog = body.id("dialog");
  if (!body.valid()) return sendError(res, kInvalid);
  sendPosted(res, cabinet_.visitorWrites(dialog, visitor, site, *text));
}

// {"dialog"?, "from"?, "note"?}: a colleague hands a conversation over to the operator.
void DevService::devVisitorHandoff(const Request& req, Response& res) {
  JsonBody body(req.body, kEmptyIsObject);
  auto dialog = body.id("dialog");
  auto from = body.text("from");
  auto note = body.text("note");
  if (!body.valid()) return sendError(res, kInvalid);
  sendPosted(res, cabinet_.handOver(dialog, from, note));
}

// {"times"? = 1, "status"? = 500, "message"?}: the next replies answer that error; times 0
// cancels.
void DevService::devFailReplies(const Request& req, Response& res) {
  JsonBody body(req.body, kEmptyIsObject);
  Cabinet::ReplyPlan plan{1, 500, "Не удалось доставить ответ посетителю"};
  plan.times = static_cast<int>(body.integer("times", 0, 1000000).value_or(plan.times));
  plan.status = static_cast<int>(body.integer("status", 400, 599).value_or(plan.status));
  plan.message = body.text("message").value_or(plan.message);
  if (!body.valid()) return sendError(res, kInvalid);
  cabinet_.failReplies(plan);
  sendJson(res, 200, {{"times", plan.times}, {"status", plan.status}, {"message", plan.message}});
}

void DevService::devReplies(const Request&, Response& res) {
  sendJson(res, 200, {{"replies", cabinet_.replies()}});
}

void DevService::devAnswers(const Request&, Response& res) {
  sendJson(res, 200, {{"answers", cabinet_.answers()}});
}

void DevService::devDialogs(const Request&, Response& res) {
  sendJson(res, 200, {{"dialogs", cabinet_.conversations()}});
}

// ?seq=N: when that feed entry first went out to the page's poll (the service's clock), or null.
void DevService::devServed(const Request& req, Response& res) {
  long long seq = 0;
  try {
    seq = req.hasParam("seq") ? std::stoll(req.param("seq")) : 0;
  } catch (const std::exception&) {
    return sendError(res, kInvalid);
  }
  auto at = cabinet_.servedAt(seq);
  sendJson(res, 200, {{"seq", seq}, {"at", at ? nlohmann::json(*at) : nlohmann::json(nullptr)}});
}

// {"name", "text", "type"?}: a file the cabinet serves as an attachment at /app/files/NAME.
void DevService::devPutFile(const Request& req, Response& res) {
  JsonBody body(req.body);
  auto name = body.text("name", Need::required);
  auto text = body.text("text", Need::required);
  auto type = body.text("type");
  if (!body.valid()) return sendError(res, kInvalid);
  if (auto error = downloads_.put(*name, type.value_or("text/plain; charset=utf-8"), *text))
    return sendError(res, *error);
  sendJson(res, 200, {{"name", *name}, {"url", "/app/files/" + *name}});
}

}  // namespace devservice

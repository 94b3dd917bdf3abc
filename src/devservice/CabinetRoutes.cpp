// The cabinet page's JSON calls under /api/cabinet/, authenticated by the session cookie.
#include <charconv>

#include "devservice/DevService.h"
#include "devservice/Http.h"
#include "devservice/JsonBody.h"

namespace devservice {

namespace {

const ServiceError kInvalid{422, "invalid", "Некорректный запрос"};

using Need = JsonBody::Need;

// Answers with the error's own status or with 200 and the value wrapped under `key`; the early
// return is what guarantees that std::get finds a T.
template <typename T>
void sendOutcome(Response& res, const std::variant<T, ServiceError>& outcome,
                 const char* key) {
  if (auto* error = std::get_if<ServiceError>(&outcome)) return sendError(res, *error);
  sendJson(res, 200, {{key, std::get<T>(outcome)}});
}

}  // namespace

// Each handler goes through route(), so gate() logs the call (except the events poll) and may
// answer with a planned fault before the handler runs.
void DevService::addCabinetRoutes() {
  server_->route("GET", "/api/cabinet/state", route(&DevService::cabinetState));
  server_->route("GET", "/api/cabinet/events", route(&DevService::cabinetEvents));
  server_->route("GET", R"(/api/cabinet/dialogs/([^/]+))", route(&DevService::cabinetDialog));
  server_->route("POST", "/api/cabinet/answer", route(&DevService::cabinetAnswer));
  server_->route("POST", "/api/cabinet/reply", route(&DevService::cabinetReply));
  server_->route("POST", "/api/cabinet/read", route(&DevService::cabinetRead));
}

// An empty result means the 401 has already been sent, so a caller must return without writing to
// `res` again.
std::optional<std::string> DevService::cabinetOperator(const Request& req,
                                                       Response& res) const {
  if (auto email = sessionEmail(req)) return email;
  auto sid = cookie(req, kSessionCookie);
  // Without a cookie there is no reason to look up: the reply then carries a null `reason` and the
  // second message, because an empty optional never equals "elsewhere".
  auto reason = sid ? sessions_.endReason(*sid) : std::nullopt;
  auto login = loginPathFor(req);
  sendJson(res, 401,
           {{"detail",
             {{"code", "unauthorized"},
              {"message", reason == "elsewhere" ? "Вы вошли в Quorix на другом устройстве"
                                                : "Сессия закончилась — войдите снова"}}},
            {"reason", reason ? nlohmann::json(*reason) : nlohmann::json()},
            {"login", login}});
  return std::nullopt;
}

void DevService::cabinetState(const Request& req, Response& res) {
  auto email = cabinetOperator(req, res);
  if (!email) return;
  auto state = cabinet_.state();
  // `auto` made `state` a local copy, so the address goes into this reply alone.
  state["operator"] = *email;
  sendJson(res, 200, state);
}

// ?after=N: the feed entries after N (0 or none: all that are kept).
void DevService::cabinetEvents(const Request& req, Response& res) {
  if (!cabinetOperator(req, res)) return;
  long long after = 0;
  if (req.hasParam("after")) {
    auto text = req.param("after");
    // The whole value must be a number: "12x" stops at the x and fails the end check, "-1" parses
    // but is below 0, and an overflow sets `ec`.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), after);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || after < 0)
      return sendError(res, kInvalid);
  }
  sendJson(res, 200, cabinet_.events(after));
}

void DevService::cabinetDialog(const Request& req, Response& res) {
  if (!cabinetOperator(req, res)) return;
  // The route's one capture group supplies the id; its pattern needs at least one character and
  // admits no slash.
  auto found = cabinet_.conversation(req.matches[1]);
  if (!found) return sendError(res, {404, "not_found", "Диалог не найден"});
  sendJson(res, 200, {{"now", now()}, {"dialog", *found}});
}

// {"dialog", "tab"?}: the operator takes the conversation.
void DevService::cabinetAnswer(const Request& req, Response& res) {
  auto email = cabinetOperator(req, res);
  if (!email) return;
  JsonBody body(req.body);
  auto id = body.id("dialog", Need::required);
  auto tab = body.text("tab").value_or("");
  // `*id` below counts on a missing required id making the body invalid, so this check has to stay
  // ahead of the dereference.
  if (!body.valid()) return sendError(res, kInvalid);
  sendOutcome(res, cabinet_.answer(*id, tab, *email), "dialog");
}

// {"dialog", "tab"?, "text"}: the operator's answer to the visitor.
void DevService::cabinetReply(const Request& req, Response& res) {
  auto email = cabinetOperator(req, res);
  if (!email) return;
  JsonBody body(req.body);
  auto id = body.id("dialog", Need::required);
  auto tab = body.text("tab").value_or("");
  // A missing text is passed on as an empty string instead of being refused here, so it is up to
  // cabinet_.reply() what an empty answer leads to.
  auto text = body.text("text").value_or("");
  if (!body.valid()) return sendError(res, kInvalid);
  sendOutcome(res, cabinet_.reply(*id, tab, text, *email), "dialog");
}

// {"dialog"}: the operator has seen the conversation.
void DevService::cabinetRead(const Request& req, Response& res) {
  // The address is only tested, not kept: markRead() receives the dialog alone, so the mark does
  // not say which operator has seen it.
  if (!cabinetOperator(req, res)) return;
  JsonBody body(req.body);
  auto id = body.id("dialog", Need::required);
  if (!body.valid()) return sendError(res, kInvalid);
  sendOutcome(res, cabinet_.markRead(*id), "dialog");
}

}  // namespace devservice

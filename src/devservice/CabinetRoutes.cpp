// The cabinet page's JSON calls under /api/cabinet/, authenticated by the session cookie.
#include <charconv>

#include "devservice/DevService.h"
#include "devservice/Http.h"

namespace devservice {

namespace {

const ServiceError kInvalid{422, "invalid", "Некорректный запрос"};

// A conversation id given as text or as a whole number.
std::optional<std::string> dialogId(const nlohmann::json& body) {
  auto it = body.find("dialog");
  if (it == body.end()) return std::nullopt;
  if (it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  if (it->is_number_unsigned()) return std::to_string(it->get<unsigned long long>());
  return std::nullopt;
}

// Text members that may be left out; a wrong type is a refusal, not a default.
bool optionalText(const nlohmann::json& body, const char* key, std::string& out) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

template <typename T>
void sendOutcome(httplib::Response& res, const std::variant<T, ServiceError>& outcome,
                 const char* key) {
  if (auto* error = std::get_if<ServiceError>(&outcome)) return sendError(res, *error);
  sendJson(res, 200, {{key, std::get<T>(outcome)}});
}

}  // namespace

void DevService::addCabinetRoutes() {
  server_->Get("/api/cabinet/state", route(&DevService::cabinetState));
  server_->Get("/api/cabinet/events", route(&DevService::cabinetEvents));
  server_->Get(R"(/api/cabinet/dialogs/([^/]+))", route(&DevService::cabinetDialog));
  server_->Post("/api/cabinet/answer", route(&DevService::cabinetAnswer));
  server_->Post("/api/cabinet/reply", route(&DevService::cabinetReply));
  server_->Post("/api/cabinet/read", route(&DevService::cabinetRead));
}

std::optional<std::string> DevService::cabinetOperator(const httplib::Request& req,
                                                       httplib::Response& res) const {
  if (auto email = sessionEmail(req)) return email;
  auto sid = cookie(req, "quorix_sid");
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

void DevService::cabinetState(const httplib::Request& req, httplib::Response& res) {
  auto email = cabinetOperator(req, res);
  if (!email) return;
  auto state = cabinet_.state();
  state["operator"] = *email;
  sendJson(res, 200, state);
}

// ?after=N: the feed entries after N (0 or none: all that are kept).
void DevService::cabinetEvents(const httplib::Request& req, httplib::Response& res) {
  if (!cabinetOperator(req, res)) return;
  long long after = 0;
  if (req.has_param("after")) {
    auto text = req.get_param_value("after");
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), after);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || after < 0)
      return sendError(res, kInvalid);
  }
  sendJson(res, 200, cabinet_.events(after));
}

void DevService::cabinetDialog(const httplib::Request& req, httplib::Response& res) {
  if (!cabinetOperator(req, res)) return;
  auto found = cabinet_.conversation(req.matches[1].str());
  if (!found) return sendError(res, {404, "not_found", "Диалог не найден"});
  sendJson(res, 200, {{"now", now()}, {"dialog", *found}});
}

// {"dialog", "tab"?}: the operator takes the conversation.
void DevService::cabinetAnswer(const httplib::Request& req, httplib::Response& res) {
  auto email = cabinetOperator(req, res);
  if (!email) return;
  auto body = objectBody(req);
  std::string tab;
  auto id = body ? dialogId(*body) : std::nullopt;
  if (!id || !optionalText(*body, "tab", tab)) return sendError(res, kInvalid);
  sendOutcome(res, cabinet_.answer(*id, tab, *email), "dialog");
}

// {"dialog", "tab"?, "text"}: the operator's answer to the visitor.
void DevService::cabinetReply(const httplib::Request& req, httplib::Response& res) {
  auto email = cabinetOperator(req, res);
  if (!email) return;
  auto body = objectBody(req);
  std::string tab, text;
  auto id = body ? dialogId(*body) : std::nullopt;
  if (!id || !optionalText(*body, "tab", tab) || !optionalText(*body, "text", text))
    return sendError(res, kInvalid);
  sendOutcome(res, cabinet_.reply(*id, tab, text, *email), "dialog");
}

// {"dialog"}: the operator has seen the conversation.
void DevService::cabinetRead(const httplib::Request& req, httplib::Response& res) {
  if (!cabinetOperator(req, res)) return;
  auto body = objectBody(req);
  auto id = body ? dialogId(*body) : std::nullopt;
  if (!id) return sendError(res, kInvalid);
  sendOutcome(res, cabinet_.markRead(*id), "dialog");
}

}  // namespace devservice

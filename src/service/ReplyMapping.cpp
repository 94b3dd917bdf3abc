/*
 * Turns a status and a body into either a JSON object or an APIError. The two-argument mapReply
 * decides by status range and body shape; the overload with a path runs it first and then checks
 * the sign-in token of a success. Nothing is thrown for malformed JSON: it becomes an error value
 * like the others.
 */
#include "service/ReplyMapping.h"

#include <glib/gi18n.h>

#include "platform/core/Translation.h"

using nlohmann::json;

namespace api {

std::string serverErrorMessage(long status) {
  return i18n::fill(_("Ошибка сервера ({}). Попробуйте ещё раз"), {std::to_string(status)});
}

APIError unexpectedReply(long status) {
  return {static_cast<int>(status), "unexpected_reply",
          _("Сервер прислал неожиданный ответ. Попробуйте ещё раз")};
}

APIResult mapReply(long status, std::string_view body) {
  // With exceptions off, a failed parse gives a discarded value, for which is_object() is false;
  // broken JSON, an empty body and a list thus share the non-object branch.
  json reply = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  bool object = reply.is_object();
  if (status >= 200 && status <= 299) {
    if (object) return reply;
    if (body.empty()) return json::object();
    return unexpectedReply(status);
  }
  if (!object) reply = json::object();

  APIError error;
  error.status = static_cast<int>(status);
  std::optional<std::string> message;
  auto detail = reply.find("detail");
  // Code and message are taken independently: {"detail": {"code": 5, "message": "x"}} keeps the
  // default code but still shows "x".
  if (detail != reply.end() && detail->is_object()) {
    auto code = detail->find("code");
    if (code != detail->end() && code->is_string()) error.code = code->get<std::string>();
    auto text = detail->find("message");
    if (text != detail->end() && text->is_string()) message = text->get<std::string>();
  }
  error.message = message ? *message : serverErrorMessage(status);
  return error;
}

namespace {
// A session token travels as a cookie value: text without controls, blanks or separators.
bool usableToken(const json& token) {
  if (!token.is_string()) return false;
  const auto& text = token.get_ref<const std::string&>();
  if (text.empty()) return false;
  // Read as unsigned, so bytes of 0x80 and above pass; as signed chars they would be negative and
  // fail the first test.
  for (unsigned char c : text)
    if (c < 0x21 || c == 0x7f || c == ';' || c == ',' || c == '"' || c == '\\') return false;
  return true;
}
}  // namespace

APIResult mapReply(long status, std::string_view body, std::string_view path) {
  APIResult result = mapReply(status, body);
  if (path != "/api/app/login/code") return result;
  if (auto* reply = std::get_if<json>(&result)) {
    auto token = reply->find("token");
    if (token == reply->end() || !usableToken(*token)) return unexpectedReply(status);
  }
  return result;
}

}  // namespace api

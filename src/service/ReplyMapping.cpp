#include "service/ReplyMapping.h"

using nlohmann::json;

namespace api {

std::string serverErrorMessage(long status) {
  return "Ошибка сервера (" + std::to_string(status) + "). Попробуйте ещё раз";
}

APIResult mapReply(long status, std::string_view body) {
  json reply = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (!reply.is_object()) reply = json::object();
  if (status >= 200 && status <= 299) return reply;

  APIError error;
  error.status = static_cast<int>(status);
  std::optional<std::string> message;
  auto detail = reply.find("detail");
  if (detail != reply.end() && detail->is_object()) {
    auto code = detail->find("code");
    if (code != detail->end() && code->is_string()) error.code = code->get<std::string>();
    auto text = detail->find("message");
    if (text != detail->end() && text->is_string()) message = text->get<std::string>();
  }
  error.message = message ? *message : serverErrorMessage(status);
  return error;
}

}  // namespace api

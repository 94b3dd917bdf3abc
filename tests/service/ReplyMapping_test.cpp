#include "service/ReplyMapping.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

std::string generic(int status) {
  return "Ошибка сервера (" + std::to_string(status) + "). Попробуйте ещё раз";
}

TEST(ReplyMapping, SuccessYieldsTheObjectOrAnEmptyOne) {
  struct Case {
    long status;
    std::string body;
    json expected;
  } cases[] = {
      {200, R"({"latest":"1.5.0","url":"https://x"})", {{"latest", "1.5.0"}, {"url", "https://x"}}},
      {201, R"({})", json::object()},
      {204, "", json::object()},
      {200, "[1,2]", json::object()},
      {200, "\"text\"", json::object()},
      {200, "null", json::object()},
      {299, "<html>ok</html>", json::object()},
      {200, "{\"a\":", json::object()},
  };
  for (const auto& c : cases) {
    auto result = api::mapReply(c.status, c.body);
    ASSERT_TRUE(std::holds_alternative<json>(result)) << c.status << " " << c.body;
    EXPECT_EQ(std::get<json>(result), c.expected) << c.body;
  }
}

TEST(ReplyMapping, ErrorsTakeCodeAndMessageOnlyFromADetailObject) {
  struct Case {
    long status;
    std::string body;
    APIError expected;
  } cases[] = {
      {404, R"({"detail":{"code":"not_found","message":"Нет такого адреса"}})",
       {404, "not_found", "Нет такого адреса"}},
      {400, R"({"detail":{"code":"code_expired"}})", {400, "code_expired", generic(400)}},
      {400, R"({"detail":{"message":""}})", {400, std::nullopt, ""}},  // an empty text counts
      {429, R"({"detail":{"code":7,"message":["x"]}})", {429, std::nullopt, generic(429)}},
      {422, R"({"detail":[{"code":"x","message":"y"}]})", {422, std::nullopt, generic(422)}},
      {422, R"({"detail":"bad e-mail"})", {422, std::nullopt, generic(422)}},
      {500, R"({"code":"x","message":"top level is not read"})", {500, std::nullopt, generic(500)}},
      {502, "<html><body>Bad Gateway</body></html>", {502, std::nullopt, generic(502)}},
      {503, "", {503, std::nullopt, generic(503)}},
      {302, "", {302, std::nullopt, generic(302)}},
      {199, R"({"detail":{"code":"c","message":"m"}})", {199, "c", "m"}},
  };
  for (const auto& c : cases) {
    auto result = api::mapReply(c.status, c.body);
    ASSERT_TRUE(std::holds_alternative<APIError>(result)) << c.status << " " << c.body;
    EXPECT_EQ(std::get<APIError>(result), c.expected) << c.body;
  }
}

}  // namespace

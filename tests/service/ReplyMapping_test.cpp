#include "service/ReplyMapping.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

std::string generic(int status) {
  std::string text = "Ошибка сервера (";
  text += std::to_string(status);
  text += "). Попробуйте ещё раз";
  return text;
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
      {200, "", json::object()},
  };
  for (const auto& c : cases) {
    auto result = api::mapReply(c.status, c.body);
    ASSERT_TRUE(std::holds_alternative<json>(result)) << c.status << " " << c.body;
    EXPECT_EQ(std::get<json>(result), c.expected) << c.body;
  }
}

// A success whose body is there but is not an object is not the service speaking: a captive
// portal's page, a proxy's, a reply cut short.
TEST(ReplyMapping, SuccessWithAnotherBodyIsTheUnexpectedReply) {
  // Valid JSON is not enough: an array, a string and null are refused like HTML. The single space
  // in the last case shows that only a body of zero length counts as empty.
  struct Case {
    long status;
    std::string body;
  } cases[] = {
      {200, "[1,2]"}, {200, "\"text\""}, {200, "null"}, {299, "<html>ok</html>"},
      {200, "{\"a\":"}, {200, "{\"token\":\"abc"}, {201, " "},
  };
  for (const auto& c : cases) {
    auto result = api::mapReply(c.status, c.body);
    ASSERT_TRUE(std::holds_alternative<APIError>(result)) << c.status << " " << c.body;
    EXPECT_EQ(std::get<APIError>(result), api::unexpectedReply(c.status)) << c.body;
    EXPECT_EQ(std::get<APIError>(result).code, "unexpected_reply");
  }
}

// The third argument, the request's path, is what switches the token check on.
TEST(ReplyMapping, CodeReplyNeedsAUsableToken) {
  const std::string path = "/api/app/login/code";
  for (std::string body : {R"({"token":"tok.EN-_=1"})", R"({"token":"abc","user":{"email":"a@b"}})"}) {
    auto result = api::mapReply(200, body, path);
    ASSERT_TRUE(std::holds_alternative<json>(result)) << body;
  }
  for (std::string body : {R"({})", R"({"token":""})", R"({"token":5})", R"({"token":null})",
                           R"({"token":"a b"})", R"({"token":"a;b"})", R"({"token":"a\u0000b"})", ""}) {
    auto result = api::mapReply(200, body, path);
    ASSERT_TRUE(std::holds_alternative<APIError>(result)) << body;
    EXPECT_EQ(std::get<APIError>(result), api::unexpectedReply(200)) << body;
  }
  // Errors stay the service's own; other paths need no token.
  auto error = api::mapReply(400, R"({"detail":{"code":"wrong_code","message":"Неверный код"}})", path);
  EXPECT_EQ(std::get<APIError>(error), (APIError{400, "wrong_code", "Неверный код"}));
  EXPECT_TRUE(std::holds_alternative<json>(api::mapReply(200, "{}", "/api/app/login/email")));
}

// Code and message are judged separately: a code without a message keeps the code and gets the
// general text, and a value that is not a string is treated as missing. With
// {"code":7,"message":["x"]} under 429 neither survives, so the code is nullopt and the message is
// generic(429).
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

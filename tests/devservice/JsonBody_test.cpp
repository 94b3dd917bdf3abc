// The routes' body reader: members by type and range, and when a body is refused.
#include "devservice/JsonBody.h"

#include <gtest/gtest.h>

namespace {

using devservice::JsonBody;
using Need = JsonBody::Need;

TEST(DevServiceJsonBody, OnlyAnObjectIsABodyAndEmptyIsAnObjectWhenAsked) {
  // Without the Empty::object argument blank text is refused like garbage. With it, a body of
  // whitespace counts as {}, yet "[]" stays refused.
  for (const char* text : {"", "  \r\n", "garbage", "[]", "\"text\"", "null", "{"})
    EXPECT_FALSE(JsonBody(text).valid()) << text;
  EXPECT_TRUE(JsonBody(" \t\r\n", JsonBody::Empty::object).valid());
  EXPECT_FALSE(JsonBody("[]", JsonBody::Empty::object).valid());
  EXPECT_TRUE(JsonBody("{}").valid());
}

TEST(DevServiceJsonBody, TextIsTakenNullIsLeftOutOtherTypesAreRefused) {
  JsonBody body(R"({"a":"x","n":null,"e":"","num":1})");
  EXPECT_EQ(body.text("a"), "x");
  EXPECT_EQ(body.text("n"), std::nullopt);
  EXPECT_EQ(body.text("missing"), std::nullopt);
  EXPECT_EQ(body.text("e"), "");
  EXPECT_TRUE(body.valid());
  // A member of the wrong type gives no value and also turns the whole body invalid, so this read
  // comes after the check that the earlier ones left it valid.
  EXPECT_EQ(body.text("num"), std::nullopt);
  EXPECT_FALSE(body.valid());

  // For an optional member null counts as left out; once the member is required, the same null
  // refuses the body.
  JsonBody required(R"({"n":null})");
  EXPECT_EQ(required.text("n", Need::required), std::nullopt);
  EXPECT_FALSE(required.valid());

  for (const char* text : {R"({"r":null})", R"({"r":""})", R"({"r":2})"}) {
    JsonBody nonEmpty(text);
    EXPECT_EQ(nonEmpty.nonEmptyText("r"), std::nullopt);
    EXPECT_FALSE(nonEmpty.valid()) << text;
  }
  // Three answers are kept apart here: a text, an explicit null returned as a JSON null, and
  // nullopt for a missing member.
  JsonBody nullable(R"({"t":"v","n":null,"b":true})");
  EXPECT_EQ(nullable.textOrNull("t"), nlohmann::json("v"));
  EXPECT_EQ(nullable.textOrNull("n"), nlohmann::json(nullptr));
  EXPECT_EQ(nullable.textOrNull("missing"), std::nullopt);
  EXPECT_TRUE(nullable.valid());
  nullable.textOrNull("b");
  EXPECT_FALSE(nullable.valid());
}

TEST(DevServiceJsonBody, IntegersStayInTheirRange) {
  // Both bounds belong to the range. 1e3 and 450.5 are refused because they are not written as
  // integers, and null is refused too, unlike in text(). The last value is 2^64 - 1, too big for a
  // signed 64-bit number, and it must not slip through by wrapping.
  const std::pair<const char*, bool> cases[] = {
      {"400", true},  {"599", true},   {"399", false},  {"600", false}, {"-1", false},
      {"1e3", false}, {"450.5", false}, {"\"450\"", false}, {"null", false},
      {"18446744073709551615", false},
  };
  for (auto& [value, ok] : cases) {
    JsonBody body(std::string(R"({"s":)") + value + "}");
    auto got = body.integer("s", 400, 599);
    EXPECT_EQ(body.valid(), ok) << value;
    EXPECT_EQ(got.has_value(), ok) << value;
  }
  JsonBody negative(R"({"s":-5})");
  EXPECT_EQ(negative.integer("s", -10, 10), -5);
  EXPECT_EQ(negative.integer("missing", 0, 1), std::nullopt);
  EXPECT_TRUE(negative.valid());
}

TEST(DevServiceJsonBody, BooleansAndIds) {
  JsonBody body(R"({"b":false,"id":"d7","num":42})");
  EXPECT_EQ(body.boolean("b"), false);
  EXPECT_EQ(body.id("id", Need::required), "d7");
  // An id sent as a number comes back as its decimal text, so callers handle one type.
  EXPECT_EQ(body.id("num"), "42");
  EXPECT_EQ(body.id("missing"), std::nullopt);
  EXPECT_TRUE(body.valid());

  // Both readers run on each body. A missing optional member leaves the body valid, so the refusal
  // comes from the one wrong member.
  for (const char* text : {R"({"b":1})", R"({"id":""})", R"({"id":-1})", R"({"id":{}})"}) {
    JsonBody wrong(text);
    wrong.boolean("b");
    wrong.id("id");
    EXPECT_FALSE(wrong.valid()) << text;
  }
  JsonBody nullId(R"({"id":null})");
  EXPECT_EQ(nullId.id("id"), std::nullopt);
  EXPECT_TRUE(nullId.valid());
  // Same body and same member as above: asking for it as required is what turns the null into a
  // refusal.
  nullId.id("id", Need::required);
  EXPECT_FALSE(nullId.valid());
}

}  // namespace

// The page's messages read into typed fields, including what a hostile or broken page posts.
#include "cabinet/rules/BridgeMessage.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cabinet;

// Runs parseBridgeMessage and takes out the alternative T, so the tests below can check fields in
// one expression. Both ways to fail, no message at all and a message of another kind, are recorded
// as failures that do not stop the test, and a default T comes back. The caller's own comparisons
// then run against empty fields, so one bad row in a loop does not hide the rows after it. T
// therefore has to be default constructible.
template <class T>
T as(const std::string& json) {
  auto message = parseBridgeMessage(json);
  EXPECT_TRUE(message.has_value()) << json;
  // The empty optional is tested first, because *message may only be read when there is one.
  // Together the two conditions also guarantee that std::get below finds the alternative it asks
  // for and does not throw.
  if (!message || !std::holds_alternative<T>(*message)) {
    ADD_FAILURE() << "unexpected kind for " << json;
    return T{};
  }
  return std::get<T>(*message);
}

TEST(BridgeMessageTest, IgnoresWhatIsNotAMessage) {
  for (const char* json : {"", "null", "true", "3", "\"badge\"", "[]", "[{\"type\":\"badge\"}]", "{}",
                           R"({"type":null})", R"({"type":7})", R"({"type":["badge"]})", R"({"type":{"x":1}})",
                           R"({"type":true})", R"({"type":"Badge"})", R"({"type":"BADGE"})", R"({"type":"badge "})",
                           R"({"type":""})", R"({"type":"chime"})", R"({"type":"badge")", "{\"type\":\"badge\"}x",
                           "{'type':'badge'}", R"({"type":"bad\u0000ge"})", "\xff\xfe"})
    EXPECT_FALSE(parseBridgeMessage(json).has_value()) << json;
}

struct BridgeBadgeCase {
  const char* json;
  long long count;
};
// A positive unread wins, otherwise inbox counts, otherwise 0. With unread 3 and inbox 10 the
// badge is 3; with unread 0 or -2 it falls back to inbox, giving 5 and 4. A value that is no
// integer, such as "3", true or 2.5, is treated like a missing one. 9223372036854775807 is the
// largest long long and is kept, while one more does not fit and gives 0 instead of wrapping to a
// negative count.
const BridgeBadgeCase kBridgeBadgeCases[] = {
    {R"({"type":"badge","unread":0,"inbox":5})", 5},
    {R"({"type":"badge","unread":3,"inbox":10})", 3},
    {R"({"type":"badge","unread":150})", 150},
    {R"({"type":"badge","unread":-2,"inbox":4})", 4},
    {R"({"type":"badge"})", 0},
    {R"({"type":"badge","unread":"3","inbox":2})", 2},
    {R"({"type":"badge","unread":true,"inbox":false})", 0},
    {R"({"type":"badge","unread":2.5,"inbox":1})", 1},
    {R"({"type":"badge","unread":1e300})", 0},
    {R"({"type":"badge","unread":9223372036854775807})", 9223372036854775807LL},
    {R"({"type":"badge","unread":9223372036854775808})", 0},
    {R"({"type":"badge","unread":-9223372036854775808,"inbox":1})", 1},
    {R"({"type":"badge","unread":123456789012345678901234567890})", 0},
    {R"({"type":"badge","unread":null,"inbox":[1]})", 0},
    {R"({"type":"badge","unread":{"n":4},"inbox":7})", 7},
    {R"({"type":"badge","unread":1,"unread":0,"inbox":9})", 9},  // the last of a repeated key
};

// Holds no state; it only ties the rows to TEST_P, so each row runs and is reported as a test of
// its own.
class BridgeBadge : public testing::TestWithParam<BridgeBadgeCase> {};

TEST_P(BridgeBadge, BadgeCountsUnreadElseInbox) {
  const BridgeBadgeCase& c = GetParam();
  EXPECT_EQ(as<BadgeMessage>(c.json).count, c.count) << c.json;
}

// The JSON text is what tells the rows apart, so it is the source of the test names. GoogleTest
// wants names that are unique and free of punctuation, which is why the text goes through
// caseNames and is not used directly.
INSTANTIATE_TEST_SUITE_P(BridgeMessageTest, BridgeBadge, testing::ValuesIn(kBridgeBadgeCases),
                         caseNames<BridgeBadgeCase>([](const BridgeBadgeCase& c) {
                           return c.json;
                         }));

// The title, body and route are filled in whatever else is missing, but the inner message exists
// only when id and tab are both strings. This goes from a complete notification to a bare one,
// then through the conditions one at a time.
TEST(BridgeMessageTest, NotifyTakesDefaultsAndNeedsIdAndTabForTheMessage) {
  auto full = as<NotifyMessage>(
      R"({"type":"notify","id":"m1","tab":"t1","visitor":"Анна","site":"shop.example","body":"Здравствуйте",)"
      R"("reason":"handoff","title":"Новый диалог","route":"#/dialogs/7"})");
  EXPECT_EQ(full.title, "Новый диалог");
  EXPECT_EQ(full.body, "Здравствуйте");
  EXPECT_EQ(full.route, "#/dialogs/7");
  ASSERT_TRUE(full.message);
  // The values stand in the order id, tab, visitor, site, body, handoff. The body is expected
  // twice, in the notification and in the message, and handoff is true because the reason is
  // "handoff".
  EXPECT_EQ(*full.message, (IncomingMessage{"m1", "t1", "Анна", "shop.example", "Здравствуйте", true}));

  auto bare = as<NotifyMessage>(R"({"type":"notify","id":"1","tab":"2","body":"hi"})");
  EXPECT_EQ(bare.title, "Quorix");
  EXPECT_EQ(bare.route, "#/dialogs");
  ASSERT_TRUE(bare.message);
  EXPECT_EQ(*bare.message, (IncomingMessage{"1", "2", "Посетитель", "", "hi", false}));

  struct Case {
    const char* json;
    bool hasMessage;
    bool handoff;
  };
  // What counts for id and tab is being a string, not having content: the number 1 and null give
  // no message, two empty strings do. The reason is compared exactly, so another letter case, a
  // hyphen or a trailing space leaves handoff false.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"notify","tab":"2"})", false, false},
           {R"({"type":"notify","id":"1"})", false, false},
           {R"({"type":"notify","id":1,"tab":"2"})", false, false},
           {R"({"type":"notify","id":"1","tab":null})", false, false},
           {R"({"type":"notify","id":"","tab":""})", true, false},
           {R"({"type":"notify","id":"1","tab":"2","reason":"handoff"})", true, true},
           {R"({"type":"notify","id":"1","tab":"2","reason":"Handoff"})", true, false},
           {R"({"type":"notify","id":"1","tab":"2","reason":"hand-off"})", true, false},
           {R"({"type":"notify","id":"1","tab":"2","reason":"handoff "})", true, false},
           {R"({"type":"notify","id":"1","tab":"2","reason":true})", true, false},
       }) {
    auto n = as<NotifyMessage>(c.json);
    EXPECT_EQ(n.message.has_value(), c.hasMessage) << c.json;
    // Without a message there is no handoff to compare, so the false in the first four rows is
    // only a filler.
    if (n.message) {
      EXPECT_EQ(n.message->handoff, c.handoff) << c.json;
    }
  }

  // The page's name for the visitor, unless it gives none (the last is a fuzzer's input).
  for (const auto& [json, visitor] : std::vector<std::pair<const char*, const char*>>{
           {R"({"type":"notify","id":"1","tab":"2","visitor":"Анна"})", "Анна"},
           {R"({"type":"notify","id":"1","tab":"2","visitor":null})", "Посетитель"},
           {R"({"type":"notify","id":"m","tab":"t","visitor":""})", "Посетитель"},
       }) {
    auto n = as<NotifyMessage>(json);
    ASSERT_TRUE(n.message) << json;
    EXPECT_EQ(n.message->visitor, visitor) << json;
  }

  // A field of the wrong JSON type ends up the same as an absent one and does not spoil the rest:
  // the id and tab here are good, so the message is still made, with the default visitor and empty
  // site and body.
  auto mistyped = as<NotifyMessage>(
      R"({"type":"notify","id":"1","tab":"2","visitor":5,"site":[],"body":{},"title":false,"route":7})");
  EXPECT_EQ(mistyped.title, "Quorix");
  EXPECT_EQ(mistyped.body, "");
  EXPECT_EQ(mistyped.route, "#/dialogs");
  EXPECT_EQ(mistyped.message->visitor, "Посетитель");
  EXPECT_EQ(mistyped.message->site, "");
  EXPECT_EQ(mistyped.message->body, "");
}

struct BridgeActionResultCase {
  const char* json;
  std::string req;
  bool ok;
  // Kept optional so that no text (nullopt) and an empty text ("") stay different results.
  std::optional<std::string> message;
};
// Only the JSON literal true makes ok true; the number 1 and the string "true" both leave it
// false. A req that is missing or not a string becomes empty. An absent or null message gives
// nullopt, but "" is kept as an empty string.
const BridgeActionResultCase kBridgeActionResultCases[] = {
    {R"({"type":"actionResult","req":"reply","ok":true})", "reply", true, std::nullopt},
    {R"({"type":"actionResult","req":"reply","ok":false,"message":"Не отправлено"})", "reply", false,
     "Не отправлено"},
    {R"({"type":"actionResult"})", "", false, std::nullopt},
    {R"({"type":"actionResult","req":1,"ok":1,"message":null})", "", false, std::nullopt},
    {R"({"type":"actionResult","req":"reply","ok":"true","message":""})", "reply", false, ""},
};

class BridgeActionResult : public testing::TestWithParam<BridgeActionResultCase> {};

TEST_P(BridgeActionResult, ActionResultFieldsHaveTheirTypes) {
  const BridgeActionResultCase& c = GetParam();
  auto r = as<ActionResultMessage>(c.json);
  EXPECT_EQ(r.req, c.req) << c.json;
  EXPECT_EQ(r.ok, c.ok) << c.json;
  EXPECT_EQ(r.message, c.message) << c.json;
}

INSTANTIATE_TEST_SUITE_P(BridgeMessageTest, BridgeActionResult, testing::ValuesIn(kBridgeActionResultCases),
                         caseNames<BridgeActionResultCase>([](const BridgeActionResultCase& c) {
                           return c.json;
                         }));

// Negative integers pass through unchanged, so the parser sets no lower bound of zero on the
// width. 18446744073709551615 is the largest unsigned 64-bit value and does not fit a long long;
// it must come out as 0, not as the -1 that a plain conversion would give.
TEST(BridgeMessageTest, RailWidthIsAnIntegerOrZero) {
  struct Case {
    const char* json;
    long long width;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"type":"rail","width":240})", 240},
           {R"({"type":"rail","width":-5})", -5},
           {R"({"type":"rail"})", 0},
           {R"({"type":"rail","width":240.5})", 0},
           {R"({"type":"rail","width":"240"})", 0},
           {R"({"type":"rail","width":null})", 0},  // NaN and Infinity reach us as null
           {R"({"type":"rail","width":18446744073709551615})", 0},
           {R"({"type":"rail","width":true})", 0},
       })
    EXPECT_EQ(as<RailMessage>(c.json).width, c.width) << c.json;
  // Not JSON the engine ever writes; the whole message is dropped, nothing breaks.
  for (const char* json : {R"({"type":"rail","width":NaN})", R"({"type":"rail","width":Infinity})",
                           R"({"type":"rail","width":1e400})", R"({"type":"rail","width":-1e400})"})
    EXPECT_FALSE(parseBridgeMessage(json).has_value()) << json;
}

// The checks are inside as(), which fails on a missing message or another kind, so the returned
// values are not needed. The extra keys show that unknown fields do not cause a message to be
// refused.
TEST(BridgeMessageTest, SoundAndLogoutCarryNothing) {
  as<SoundMessage>(R"({"type":"sound","volume":"loud"})");
  as<LogoutMessage>(R"({"type":"logout","note":"x"})");
}

// Deep nesting would exhaust the stack of a parser that calls itself for each bracket. The first
// two bodies are refused, one unclosed and one a well-formed array that is no object. In the third
// the nesting sits under a key nobody reads, so the badge must still come through as 3. The last
// shows that a body of five million characters arrives uncut.
TEST(BridgeMessageTest, SurvivesHostileBodies) {
  std::string deep(200000, '[');
  EXPECT_FALSE(parseBridgeMessage(deep).has_value());
  EXPECT_FALSE(parseBridgeMessage(deep + std::string(200000, ']')).has_value());
  std::string nested = R"({"type":"badge","inbox":3,"x":)" + std::string(100000, '[') +
                       std::string(100000, ']') + "}";
  EXPECT_EQ(as<BadgeMessage>(nested).count, 3);
  std::string huge = R"({"type":"notify","id":"1","tab":"2","body":")" + std::string(5'000'000, 'a') + "\"}";
  EXPECT_EQ(as<NotifyMessage>(huge).body.size(), 5'000'000u);
}

TEST(BridgeMessageTest, LoneSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* json;
    std::string body;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"type":"notify","body":"a\ud83d"})", "a\uFFFD"},
           {R"({"type":"notify","body":"\ude00b"})", "\uFFFDb"},
           {R"({"type":"notify","body":"\ud83d\ude00"})", "\U0001F600"},
           {R"({"type":"notify","body":"\ud83d\u0041"})", "\uFFFDA"},
           {R"({"type":"notify","body":"\\ud83d"})", "\\ud83d"},  // an escaped backslash, not an escape
           {R"({"type":"notify","body":"\u00e9"})", "é"},
       })
    EXPECT_EQ(as<NotifyMessage>(c.json).body, c.body) << c.json;
}

}  // namespace

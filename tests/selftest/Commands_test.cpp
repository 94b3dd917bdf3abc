/*
 * Pins down how selftest command text is split into lines, how one line becomes a Command with a
 * kind and a text, and how script results and the app's state are written out as text. Splitting
 * and matching run as parameterized suites with one test per table row, while the output checks
 * loop or compare inside plain tests. Input is taken exactly: spaces and carriage returns are kept
 * by the split, and a line they make unfamiliar ends up as an action.
 */
#include "selftest/rules/Commands.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using selftest::Command;
using Kind = Command::Kind;

struct SelfTestLinesCase {
  std::string text;
  std::vector<std::string> lines;
};
// Empty pieces are dropped, but a line holding just a space stays, and the last line needs no line
// feed. A carriage return followed by a line feed doesn't split, so such a text comes back whole,
// its ending included.
const SelfTestLinesCase kSelfTestLinesCases[] = {
    {"state\nhide\n", {"state", "hide"}},
    {"\n\nstate\n\n\nhide", {"state", "hide"}},
    {"state\r\nhide\r\n", {"state\r\nhide\r\n"}},  // one line
    {"state \n", {"state "}},
    {" \n", {" "}},
    {"", {}}
};

class SelfTestLines : public testing::TestWithParam<SelfTestLinesCase> {};

TEST_P(SelfTestLines, LinesSplitAtSingleLineFeedsOnly) {
  const SelfTestLinesCase& c = GetParam();
  EXPECT_EQ(selftest::splitLines(c.text), c.lines) << c.text;
}

INSTANTIATE_TEST_SUITE_P(SelfTestCommands, SelfTestLines, testing::ValuesIn(kSelfTestLinesCases),
                         caseNames<SelfTestLinesCase>([](const SelfTestLinesCase& c) {
                           // GoogleTest takes only letters, digits and underscores in a name, and
                           // these texts hold line feeds, spaces or nothing, so they go through
                           // caseNames.
                           return c.text;
                         }));

struct SelfTestMatchedCase {
  std::string line;
  Command command;
};
// A prefix takes the rest of the line untouched, even when empty or itself like a command:
// "type:js:1" types "js:1". Words without an argument must match in full, so "state " with its
// trailing space falls through to an action, which keeps the entire line as its text.
const SelfTestMatchedCase kSelfTestMatchedCases[] = {
    {"type:abc", {Kind::type, "abc"}},
    {"type:", {Kind::type, ""}},
    {"type:js:1", {Kind::type, "js:1"}},
    {"popup-text:Добрый день ", {Kind::popupText, "Добрый день "}},
    {"key:return", {Kind::keyReturn, ""}},
    {"key:return ", {Kind::action, "key:return "}},
    {"js:1+1", {Kind::js, "1+1"}},
    {"state", {Kind::state, ""}},
    {"state ", {Kind::action, "state "}},
    {"window", {Kind::toggleWindow, ""}},
    {"hide", {Kind::hide, ""}},
    {"responder", {Kind::responder, ""}},
    {"renderer", {Kind::renderer, ""}},
    {"texts", {Kind::texts, ""}},
    {"lock", {Kind::action, "lock"}},
    {"state\r\nhide\r\n", {Kind::action, "state\r\nhide\r\n"}}
};

class SelfTestMatched : public testing::TestWithParam<SelfTestMatchedCase> {};

TEST_P(SelfTestMatched, MatchedInOrder) {
  const SelfTestMatchedCase& c = GetParam();
  EXPECT_EQ(selftest::parse(c.line), c.command) << c.line;
}

INSTANTIATE_TEST_SUITE_P(SelfTestCommands, SelfTestMatched, testing::ValuesIn(kSelfTestMatchedCases),
                         caseNames<SelfTestMatchedCase>([](const SelfTestMatchedCase& c) {
                           return c.line;
                         }));

TEST(SelfTestCommands, ScriptResults) {
  using R = selftest::ScriptResult;
  struct Case {
    R result;
    std::string text;
  };
  // Numbers get as many digits as they need: 2 has no decimal point, while 0.1 + 0.2 takes 17
  // digits to read back as the same double. The boolean row fills the number slot with 0 just to
  // reach the flag after it.
  for (const Case& c : std::vector<Case>{{{R::Kind::number, "", 2}, "2"},
                                         {{R::Kind::number, "", -7}, "-7"},
                                         {{R::Kind::number, "", 0.1 + 0.2}, "0.30000000000000004"},
                                         {{R::Kind::number, "", 2.5}, "2.5"},
                                         {{R::Kind::string, "quorix_sid=abc"}, "quorix_sid=abc"},
                                         {{R::Kind::string, ""}, ""},
                                         {{R::Kind::none}, "nil"},
                                         {{R::Kind::error, "ReferenceError: Can't find variable: x"},
                                          "ERROR ReferenceError: Can't find variable: x"},
                                         {{R::Kind::boolean, "", 0, true}, "true"},
                                         {{R::Kind::other, "{\"a\":1}"}, "{\"a\":1}"}})
    EXPECT_EQ(selftest::resultText(c.result), c.text);
}

TEST(SelfTestCommands, StateReport) {
  EXPECT_EQ(selftest::stateReport("3", {}, false), "badge=3 notified=[] hidden=false");
  // Quotes, backslashes and line feeds inside a notification are escaped, so the report stays on
  // one line. A missing badge is written as a dash.
  EXPECT_EQ(selftest::stateReport(std::nullopt, {"Анна: привет", "Б \"в\"\\\nг"}, true),
            "badge=- notified=[\"Анна: привет\", \"Б \\\"в\\\"\\\\\\nг\"] hidden=true");
}

TEST(SelfTestCommands, StateReportListsTheWindowsDownloads) {
  // With no downloads the field is left out altogether, unlike notified, which is written as empty
  // brackets.
  EXPECT_EQ(selftest::stateReport("-", {}, false, {}), "badge=- notified=[] hidden=false");
  EXPECT_EQ(selftest::stateReport("-", {}, false, {"report.pdf: 12 КБ [Показать в папке, Открыть]"}),
            "badge=- notified=[] hidden=false downloads=[\"report.pdf: 12 КБ [Показать в папке, Открыть]\"]");
}

}  // namespace

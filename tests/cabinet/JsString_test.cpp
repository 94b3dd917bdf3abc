// Quoting of script string literals and the script lines built from them.
#include "cabinet/rules/JsString.h"

#include <gtest/gtest.h>

#include "cabinet/rules/PageScript.h"

namespace {

using cabinet::jsString;

// Walks one table and names the failing row by its label. Input that is not valid UTF-8 gives an
// empty literal for the whole string, not for the bad bytes alone: "a\xe2\x80" loses even its
// valid "a".
TEST(JsStringTest, QuotesAsAJsonStringWithTheSolidusEscaped) {
  struct Case {
    const char* name;
    // Strings with their own length, since a row may hold a NUL: std::string("a\0b", 3) keeps
    // three bytes where a plain literal would end after "a".
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"empty", "", R"("")"},
           {"plain", "hello", R"("hello")"},
           {"solidus", "#/dialogs", R"("#\/dialogs")"},
           {"closing tag", "</script>", R"("<\/script>")"},
           {"quote, backslash, solidus", "a\"b\\c/d", R"("a\"b\\c\/d")"},
           {"single quote stays", "it's", R"("it's")"},
           {"line feed", "a\nb", R"("a\nb")"},
           {"named controls", "\r\t\b\f", R"("\r\t\b\f")"},
           {"other controls", std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
           {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
           {"DEL stays", "\x7f", "\"\x7f\""},
           {"Cyrillic stays", "Посетитель", "\"Посетитель\""},
           {"line separator", "a\u2028b", R"("a\u2028b")"},
           {"paragraph separator", "a\u2029b", R"("a\u2029b")"},
           {"neighbour of U+2028 stays", "\u2027\u202a", "\"\u2027\u202a\""},
           {"non-BMP stays as UTF-8", "\U0001F600", "\"\U0001F600\""},
           {"invalid UTF-8", "\xff", R"("")"},
           {"lone surrogate bytes", "\xed\xa0\x80", R"("")"},
           {"overlong slash", "\xc0\xaf", R"("")"},
           {"cut sequence", "a\xe2\x80", R"("")"},
       })
    EXPECT_EQ(jsString(c.in), c.out) << c.name;
}

TEST(JsStringTest, PageCallQuotesEveryArgumentAndGuardsTheObject) {
  EXPECT_EQ(cabinet::pageCall("reply", {"42", "t-1", "Да \"ок\"", "reply"}),
            R"(window.quorixNative && quorixNative.reply("42", "t-1", "Да \"ок\"", "reply"))");
  EXPECT_EQ(cabinet::pageCall("answer", {"1", "2", "answer"}),
            R"(window.quorixNative && quorixNative.answer("1", "2", "answer"))");
  // Without arguments the parentheses stay empty, and the guard on the object is still there.
  EXPECT_EQ(cabinet::pageCall("ping", {}), "window.quorixNative && quorixNative.ping()");
}

TEST(JsStringTest, RouteScriptSetsTheHash) {
  EXPECT_EQ(cabinet::routeScript("#/dialogs"), R"(location.hash = "#\/dialogs")");
  // The hash tries to close the literal and run a call. Both of its quotes come out as \", so the
  // script remains one assignment of one string.
  EXPECT_EQ(cabinet::routeScript("#/x\");alert(1);(\""), R"(location.hash = "#\/x\");alert(1);(\"")");
  // A lone backslash at the end has to be doubled, or it would escape the closing quote and leave
  // the literal open.
  EXPECT_EQ(cabinet::routeScript("#\\"), R"(location.hash = "#\\")");
}

}  // namespace

/*
 * Checks the rules that decide whether an alert is suppressed or held, and those that shape its
 * text: cutting a message, making a badge from the visitor's name, trimming. The decisions are
 * tables of inputs with the expected result; the text rules are tried on UTF-8 strings where
 * bytes, code points and visible characters differ. The tests share no state and need no order.
 */
#include "alerts/rules/AlertRules.h"

#include <gtest/gtest.h>

namespace {

// The first row is the only one that suppresses; each row after it flips a single flag, so every
// flag is shown to matter by itself.
TEST(AlertRules, OnlyALookingOperatorSuppresses) {
  struct Case {
    alerts::Foreground f;
    bool suppressed;
  };
  for (const Case& c : std::vector<Case>{{{true, true, true, false}, true},
                                         {{false, true, true, false}, false},
                                         {{true, false, true, false}, false},
                                         {{true, true, false, false}, false},  // the popup has focus
                                         {{true, true, true, true}, false}})
    EXPECT_EQ(alerts::suppressed(c.f), c.suppressed);
}

TEST(AlertRules, AnyDesktopSignalOfQuietHoldsTheChimeAndThePopup) {
  struct Case {
    QuietSignals quiet;
    bool held;
  };
  // Each signal has three values, and an absent one never holds. The third has the opposite sense:
  // false is what holds, so {no, no, yes} is all quiet signals off.
  const std::optional<bool> none, yes = true, no = false;
  for (const Case& c : std::vector<Case>{{{none, none, none}, false},  // the desktop says nothing
                                         {{no, no, yes}, false},
                                         {{yes, none, none}, true},    // the service's Inhibited
                                         {{none, yes, none}, true},    // dunst paused
                                         {{none, none, no}, true},     // GNOME's banners off
                                         {{no, yes, yes}, true},
                                         {{yes, yes, no}, true}})
    EXPECT_EQ(alerts::held(c.quiet), c.held) << c.quiet.inhibited.value_or(-1) << c.quiet.paused.value_or(-1)
                                             << c.quiet.bannersShown.value_or(-1);
}

TEST(AlertRules, FirstCharactersCountsWhatTheOperatorSees) {
  std::string ascii(250, 'a');
  EXPECT_EQ(alerts::firstCharacters(ascii, 200), std::string(200, 'a'));
  EXPECT_EQ(alerts::firstCharacters("short", 200), "short");
  EXPECT_EQ(alerts::firstCharacters("", 200), "");
  std::string cyrillic;
  for (int i = 0; i < 201; ++i) cyrillic += "ж";
  // The letter takes two bytes in UTF-8, so 200 of the 201 letters are 400 bytes.
  EXPECT_EQ(alerts::firstCharacters(cyrillic, 200).size(), 400u);
  // Clusters are never split: e + combining acute, a flag, a family emoji.
  EXPECT_EQ(alerts::firstCharacters("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301");
  // Four code points make two flags; a limit of 1 keeps the first pair whole.
  EXPECT_EQ(alerts::firstCharacters("\U0001F1F7\U0001F1FA\U0001F1E9\U0001F1EA", 1), "\U0001F1F7\U0001F1FA");
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
  // Five code points, joined by zero-width joiners, count as one character.
  EXPECT_EQ(alerts::firstCharacters(family + "x", 1), family);
  EXPECT_EQ(alerts::firstCharacters("a\r\nb", 2), "a\r\n");
  EXPECT_EQ(alerts::firstCharacters("ab\xff", 2), "ab");  // broken bytes never pass
}

TEST(AlertRules, Avatar) {
  struct Case {
    std::string visitor, badge;
  };
  // The badge is the last two number characters, even with letters between them: "1a2b3c4d5" gives
  // "45". A single one stands alone, and a name with none gives the bullet.
  for (const Case& c : std::vector<Case>{{"Посетитель 4821", "21"},
                                         {"Гость 7", "7"},
                                         {"Анна", "•"},
                                         {"", "•"},
                                         {"1a2b3c4d5", "45"},
                                         {"٣٤٥", "٤٥"},     // Arabic-Indic digits
                                         {"room ½ Ⅻ", "½Ⅻ"}}) // other number characters
    EXPECT_EQ(alerts::avatar(c.visitor), c.badge) << c.visitor;
}

TEST(AlertRules, Trimmed) {
  EXPECT_EQ(alerts::trimmed("  \n hi there \t\n"), "hi there");
  // The no-break space and the line separator are trimmed as well, so a text of nothing else
  // becomes empty.
  EXPECT_EQ(alerts::trimmed(" \n\u00a0\u2028 "), "");
  EXPECT_EQ(alerts::trimmed("a\nb"), "a\nb");
  EXPECT_EQ(alerts::notifiedLine("Анна", "привет"), "Анна: привет");
}

}  // namespace

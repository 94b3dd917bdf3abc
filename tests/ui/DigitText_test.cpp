/*
 * Checks the text rules behind digit entry: splitting UTF-8 text into characters as a reader sees
 * them, telling which of them are numbers, and keeping the first few that are. The first two tests
 * loop over tables and print the case name on failure, so a new case needs only a row.
 */
#include "ui/rules/DigitText.h"

#include <gtest/gtest.h>

namespace {

TEST(DigitText, FilterKeepsNumberCharactersUpToTheCount) {
  struct Case {
    const char* name;
    std::string text;
    size_t count;
    std::string kept;
  };
  // The count limits kept characters, not bytes: five two-byte digits cut to 4 leave eight bytes.
  // The literal after \xff is split because a hex escape takes every hex digit that follows, so an
  // adjoining 2 would become part of it.
  const Case cases[] = {
      {"letter typed between digits", "12a3", 6, "123"},
      {"pasted with spaces", "1 2 3 4 5 6", 6, "123456"},
      {"eight digits keep the first six", "12345678", 6, "123456"},
      {"four of a PIN", "987654", 4, "9876"},
      {"empty", "", 6, ""},
      {"nothing numeric", "abc -+.,", 6, ""},
      {"line breaks and tabs", "12\n34\t56\r\n", 6, "123456"},
      {"Arabic-Indic unchanged", "\u0661\u0662\u0663\u0664\u0665\u0666", 6, "\u0661\u0662\u0663\u0664\u0665\u0666"},
      {"Devanagari", "\u0967\u0968x\u0969", 6, "\u0967\u0968\u0969"},
      {"fullwidth", "\uFF11\uFF12\uFF13", 6, "\uFF11\uFF12\uFF13"},
      {"vulgar fraction and Roman numeral", "\u00BDa\u216B", 6, "\u00BD\u216B"},
      {"superscript two", "x\u00B2", 6, "\u00B2"},
      {"Han numerals carry a numeric value", "\u4E94\u4E07\u5B57", 6, "\u4E94\u4E07"},
      {"cut counts characters, not bytes", "\u0661\u0662\u0663\u0664\u0665", 4, "\u0661\u0662\u0663\u0664"},
      {"a digit keeps its combining mark", "1\u03012", 6, "1\u03012"},
      {"keycap sequence is one character", "1\uFE0F\u20E32", 2, "1\uFE0F\u20E32"},
      {"a letter's mark goes with the letter", "a\u0301" "1", 6, "1"},
      {"a dropped emoji takes its joined parts", "\U0001F468\u200D\U0001F469" "5", 6, "5"},
      {"invalid bytes are dropped", "1\xff" "2\xc3", 6, "12"},
      {"count zero", "123", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::keepDigits(c.text, c.count), c.kept) << c.name;
}

// Splitting loses nothing: in each row the pieces, joined in order, give the input back.
TEST(DigitText, CharactersGroupMarksJoinersAndModifiers) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> characters;
  };
  const Case cases[] = {
      {"plain", "a1", {"a", "1"}},
      {"combining accent", "e\u0301x", {"e\u0301", "x"}},
      {"variation selector and enclosing keycap", "#\uFE0F\u20E3", {"#\uFE0F\u20E3"}},
      {"skin tone", "\U0001F44D\U0001F3FD!", {"\U0001F44D\U0001F3FD", "!"}},
      {"zero-width joiner", "\U0001F468\u200D\U0001F469", {"\U0001F468\u200D\U0001F469"}},
      {"leading mark stands alone", "\u0301a", {"\u0301", "a"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::characters(c.text), c.characters) << c.name;
}

// A number here is wider than 0 to 9, since Roman and Han numerals count too. Only the start
// decides: a combining accent followed by 1 is refused although it contains a digit, and empty
// text has no first scalar, so it is refused as well.
TEST(DigitText, NumberCharacterLooksAtTheFirstScalar) {
  EXPECT_TRUE(ui::isNumberCharacter("7"));
  EXPECT_TRUE(ui::isNumberCharacter("\u0F23"));      // Tibetan three
  EXPECT_TRUE(ui::isNumberCharacter("\u2167"));      // Roman numeral eight
  EXPECT_TRUE(ui::isNumberCharacter("\U0002626D"));  // a Han numeral outside the BMP
  EXPECT_FALSE(ui::isNumberCharacter("\u0301" "1"));
  EXPECT_FALSE(ui::isNumberCharacter("\u5B57"));  // a Han letter without a value
  EXPECT_FALSE(ui::isNumberCharacter("x"));
  EXPECT_FALSE(ui::isNumberCharacter(""));
}

}  // namespace

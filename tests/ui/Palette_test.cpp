#include "ui/rules/Palette.h"

#include <gtest/gtest.h>

namespace {

TEST(Palette, SevenNamedColours) {
  struct Case {
    ui::Color color;
    const char* name;
    const char* hex;
    int red, green, blue;
  };
  const Case cases[] = {
      {ui::Color::page, "page", "#F3F4F6", 243, 244, 246},
      {ui::Color::ink, "ink", "#23262B", 35, 38, 43},
      {ui::Color::muted, "muted", "#6B7078", 107, 112, 120},
      {ui::Color::line, "line", "#D9DCE1", 217, 220, 225},
      {ui::Color::green, "green", "#2BDB7C", 43, 219, 124},
      {ui::Color::greenText, "greenText", "#127A45", 18, 122, 69},
      {ui::Color::danger, "danger", "#D93B3B", 217, 59, 59},
  };
  ASSERT_EQ(ui::kPalette.size(), std::size(cases));
  std::string css;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ui::kPalette[i], c.color) << c.name;
    EXPECT_STREQ(ui::name(c.color), c.name);
    EXPECT_EQ(ui::hex(c.color), c.hex) << c.name;
    auto rgb = ui::rgb(c.color);
    EXPECT_EQ(rgb.red, c.red) << c.name;
    EXPECT_EQ(rgb.green, c.green) << c.name;
    EXPECT_EQ(rgb.blue, c.blue) << c.name;
    css += std::string("@define-color ") + c.name + " " + c.hex + ";\n";
  }
  EXPECT_EQ(ui::paletteCss(), css);
}

}  // namespace

namespace {

// In high contrast every text colour reads at WCAG AA on the page and on the white card, and
// the borders (the fields', the boxes') at the 3:1 asked of controls.
TEST(Palette, HighContrastMeetsWcagAA) {
  using ui::Color;
  using ui::Contrast;
  const ui::Rgb white{255, 255, 255};
  auto page = ui::rgb(Color::page, Contrast::high);
  for (Color text : {Color::ink, Color::muted, Color::greenText, Color::danger}) {
    auto c = ui::rgb(text, Contrast::high);
    EXPECT_GE(ui::contrastRatio(c, page), 4.5) << ui::name(text);
    EXPECT_GE(ui::contrastRatio(c, white), 4.5) << ui::name(text);
  }
  for (Color border : {Color::line, Color::green, Color::danger, Color::ink})
    EXPECT_GE(ui::contrastRatio(ui::rgb(border, Contrast::high), page), 3.0) << ui::name(border);
  // White text on the dark button.
  EXPECT_GE(ui::contrastRatio(white, ui::rgb(Color::ink, Contrast::high)), 4.5);
  // The ratio itself: black on white is the largest there is.
  EXPECT_NEAR(ui::contrastRatio({0, 0, 0}, white), 21.0, 1e-9);
  EXPECT_NEAR(ui::contrastRatio(white, white), 1.0, 1e-9);
  // The normal palette is the one the screens are drawn with.
  for (Color color : ui::kPalette) {
    auto a = ui::rgb(color), b = ui::rgb(color, Contrast::normal);
    EXPECT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue) << ui::name(color);
  }
  EXPECT_EQ(ui::paletteCss(), ui::paletteCss(Contrast::normal));
}

}  // namespace

namespace {

// The popup's card, bar and error line as drawn normally; in high contrast white text on the
// card, the bar and the count's pill, the error line on the card and the card's green on
// white (the badge, «Отправить») all read at WCAG AA.
TEST(Palette, ThePopupsColoursAndTheirHighContrast) {
  using ui::Contrast;
  using ui::PopupColor;
  auto same = [](ui::Rgb a, ui::Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
  EXPECT_TRUE(same(ui::rgb(PopupColor::card, Contrast::normal), {18, 122, 69}));
  EXPECT_TRUE(same(ui::rgb(PopupColor::bar, Contrast::normal), {14, 98, 55}));
  EXPECT_TRUE(same(ui::rgb(PopupColor::error, Contrast::normal), {255, 217, 217}));
  EXPECT_TRUE(same(ui::rgb(PopupColor::more, Contrast::normal), {70, 151, 110}));  // white at 22 % on the card
  EXPECT_EQ(ui::popupCss(),
            "@define-color popupGreen #127A45;\n@define-color popupBar #0E6237;\n"
            "@define-color popupError #FFD9D9;\n@define-color popupMore #46976E;\n");
  const ui::Rgb white{255, 255, 255};
  for (PopupColor behind : {PopupColor::card, PopupColor::bar, PopupColor::more})
    EXPECT_GE(ui::contrastRatio(white, ui::rgb(behind, Contrast::high)), 4.5) << static_cast<int>(behind);
  EXPECT_GE(ui::contrastRatio(ui::rgb(PopupColor::error, Contrast::high), ui::rgb(PopupColor::card, Contrast::high)),
            4.5);
  EXPECT_GE(ui::contrastRatio(ui::rgb(PopupColor::card, Contrast::high), white), 4.5);
}

}  // namespace

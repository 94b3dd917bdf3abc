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

#pragma once
#include <array>
#include <string>

// The seven named colours of the client's own screens, sRGB, fully opaque.
namespace ui {

enum class Color { page, ink, muted, line, green, greenText, danger };

inline constexpr std::array<Color, 7> kPalette = {Color::page,  Color::ink,       Color::muted, Color::line,
                                                  Color::green, Color::greenText, Color::danger};

struct Rgb {
  unsigned char red, green, blue;
};

Rgb rgb(Color color);
// The name the stylesheet knows it by ("page", "greenText", …).
const char* name(Color color);
// "#F3F4F6"
std::string hex(Color color);
// One "@define-color name #RRGGBB;" line per colour, in palette order.
std::string paletteCss();

}  // namespace ui

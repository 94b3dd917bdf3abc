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

// The desktop's high-contrast setting gives darker text and borders on a white page, so that
// every text colour meets WCAG AA (4.5:1) on the page and on the card.
enum class Contrast { normal, high };

Rgb rgb(Color color);
Rgb rgb(Color color, Contrast contrast);
// WCAG's contrast ratio of two colours, from 1 to 21.
double contrastRatio(Rgb a, Rgb b);
// The name the stylesheet knows it by ("page", "greenText", …).
const char* name(Color color);
// "#F3F4F6"
std::string hex(Color color);
// One "@define-color name #RRGGBB;" line per colour, in palette order.
std::string paletteCss(Contrast contrast = Contrast::normal);

// The popup's own colours: its card ("popupGreen", also the badge's and the send button's
// text), its button bar ("popupBar"), the error line under the reply ("popupError") and the
// pill that counts the waiting messages ("popupMore", white at 22 % over the card). White
// text and the card's green on white meet WCAG AA in high contrast.
enum class PopupColor { card, bar, error, more };
Rgb rgb(PopupColor color, Contrast contrast);
// Their "@define-color" lines, in that order.
std::string popupCss(Contrast contrast = Contrast::normal);

}  // namespace ui

/*
 * Holds the colours of the screens and the popup, in a normal and a high-contrast set, and turns
 * them into stylesheet text. The CSS builders look each colour up for the contrast asked for and
 * write it in hex under a name that stays the same, so rules using the name need no change when
 * the contrast does.
 */
#include "ui/rules/Palette.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace ui {

Rgb rgb(Color color) {
  switch (color) {
    case Color::page: return {243, 244, 246};
    case Color::ink: return {35, 38, 43};
    case Color::muted: return {107, 112, 120};
    case Color::line: return {217, 220, 225};
    case Color::green: return {43, 219, 124};
    case Color::greenText: return {18, 122, 69};
    case Color::danger: return {217, 59, 59};
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // about a colour left out.
  return {0, 0, 0};
}

Rgb rgb(Color color, Contrast contrast) {
  if (contrast == Contrast::normal) return rgb(color);
  switch (color) {
    case Color::page: return {255, 255, 255};
    case Color::ink: return {0, 0, 0};
    case Color::muted: return {61, 64, 70};
    case Color::line: return {107, 112, 120};
    case Color::green: return {18, 122, 69};
    case Color::greenText: return {10, 84, 47};
    case Color::danger: return {163, 22, 22};
  }
  return {0, 0, 0};
}

namespace {
// Relative luminance, from 0 for black to 1 for white. Each channel is made linear first, because
// the weights, which sum to 1, apply to linear light.
double luminance(Rgb c) {
  auto channel = [](unsigned char v) {
    double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
}
}  // namespace

double contrastRatio(Rgb a, Rgb b) {
  double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments doesn't matter: black and white
  // give 1.05 / 0.05 = 21 either way.
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

const char* name(Color color) {
  switch (color) {
    case Color::page: return "page";
    case Color::ink: return "ink";
    case Color::muted: return "muted";
    case Color::line: return "line";
    case Color::green: return "green";
    case Color::greenText: return "greenText";
    case Color::danger: return "danger";
  }
  return "";
}

namespace {
std::string hexOf(Rgb c) {
  // Exactly "#", six digits and the closing NUL.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
  return text;
}
}  // namespace

std::string hex(Color color) { return hexOf(rgb(color)); }

std::string paletteCss(Contrast contrast) {
  std::string css;
  for (Color color : kPalette)
    css += std::string("@define-color ") + name(color) + " " + hexOf(rgb(color, contrast)) + ";\n";
  return css;
}

Rgb rgb(PopupColor color, Contrast contrast) {
  const bool high = contrast == Contrast::high;
  switch (color) {
    case PopupColor::card: return high ? Rgb{10, 84, 47} : Rgb{18, 122, 69};
    case PopupColor::bar: return high ? Rgb{6, 58, 32} : Rgb{14, 98, 55};
    case PopupColor::error: return high ? Rgb{255, 230, 230} : Rgb{255, 217, 217};
    // The normal value is the blend worked out: red is 0.78 * 18 + 0.22 * 255 = 70. High contrast
    // uses the bar's colour instead.
    case PopupColor::more: return high ? Rgb{6, 58, 32} : Rgb{70, 151, 110};
  }
  return {0, 0, 0};
}

std::string popupCss(Contrast contrast) {
  const std::pair<PopupColor, const char*> names[] = {{PopupColor::card, "popupGreen"},
                                                      {PopupColor::bar, "popupBar"},
                                                      {PopupColor::error, "popupError"},
                                                      {PopupColor::more, "popupMore"}};
  std::string css;
  for (auto [color, name] : names) css += std::string("@define-color ") + name + " " + hexOf(rgb(color, contrast)) + ";\n";
  return css;
}

}  // namespace ui

#include "ui/rules/Palette.h"

#include <cstdio>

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
  return {0, 0, 0};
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

std::string hex(Color color) {
  Rgb c = rgb(color);
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
  return text;
}

std::string paletteCss() {
  std::string css;
  for (Color color : kPalette) css += std::string("@define-color ") + name(color) + " " + hex(color) + ";\n";
  return css;
}

}  // namespace ui

/*
 * Strips white space from a typed address and makes a rough check of its shape, as two independent
 * functions that leave their argument unchanged.
 */
#include "signin/rules/EmailText.h"

#include <glib.h>

#include "ui/rules/DigitText.h"

namespace signin {

namespace {

bool isWhiteSpace(gunichar c) {
  switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020:
    case 0x0085: case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000:
      return true;
    default:
      // U+200B, the zero width space, lies just past this range and is kept.
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::string cleanEmail(const std::string& text) {
  // g_utf8_get_char needs valid UTF-8, so other text is returned as it came, spaces included.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  std::string out;
  out.reserve(text.size());
  for (const auto& character : ui::characters(text))
    if (!isWhiteSpace(g_utf8_get_char(character.data()))) out += character;
  return out;
}

bool looksLikeEmail(const std::string& text) {
  return text.find('@') != std::string::npos && text.find('.') != std::string::npos;
}

}  // namespace signin

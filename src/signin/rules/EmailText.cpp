#include "signin/rules/EmailText.h"

#include <glib.h>

namespace signin {

namespace {

bool isWhiteSpace(gunichar c) {
  switch (c) {
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0020:
    case 0x0085: case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Scalars that never start a character of their own.
bool extendsCharacter(gunichar c) {
  return g_unichar_ismark(c) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

}  // namespace

std::string cleanEmail(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  std::string out;
  out.reserve(text.size());
  bool dropping = false;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    gunichar c = g_utf8_get_char(p);
    const char* next = g_utf8_next_char(p);
    if (isWhiteSpace(c))
      dropping = true;
    else if (!(dropping && extendsCharacter(c)))
      dropping = false;
    if (!dropping) out.append(p, next);
    p = next;
  }
  return out;
}

bool looksLikeEmail(const std::string& text) {
  return text.find('@') != std::string::npos && text.find('.') != std::string::npos;
}

}  // namespace signin

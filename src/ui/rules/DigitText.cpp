#include "ui/rules/DigitText.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/core/GObjectPtr.h"

namespace ui {

namespace {

// Scalars that never start a character of their own.
bool extendsCharacter(gunichar c) {
  return g_unichar_ismark(c) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

// Han ideographs whose Unihan numeric value gives them the numeric type "Numeric" although
// their general category is a letter (一, 五, 万, 億, the accounting forms, …).
constexpr gunichar kHanNumerals[] = {
    0x3405,  0x3483,  0x382A,  0x3B4D,  0x4E00,  0x4E03,  0x4E07,  0x4E09,  0x4E5D,  0x4E8C,
    0x4E94,  0x4E96,  0x4EBF,  0x4EC0,  0x4EDF,  0x4EE8,  0x4F0D,  0x4F70,  0x5104,  0x5146,
    0x5169,  0x516B,  0x516D,  0x5341,  0x5343,  0x5344,  0x5345,  0x534C,  0x53C1,  0x53C2,
    0x53C3,  0x53C4,  0x56DB,  0x58F1,  0x58F9,  0x5E7A,  0x5EFE,  0x5EFF,  0x5F0C,  0x5F0D,
    0x5F0E,  0x5F10,  0x62FE,  0x634C,  0x67D2,  0x6F06,  0x7396,  0x767E,  0x8086,  0x842C,
    0x8CAE,  0x8CB3,  0x8D30,  0x9621,  0x9646,  0x964C,  0x9678,  0x96F6,  0xF96B,  0xF973,
    0xF978,  0xF9B2,  0xF9D1,  0xF9D3,  0xF9FD,  0x20001, 0x20064, 0x200E2, 0x20121, 0x2092A,
    0x20983, 0x2098C, 0x2099C, 0x20AEA, 0x20AFD, 0x20B19, 0x22390, 0x22998, 0x23B1B, 0x2626D,
    0x2F890,
};

bool hasNumericType(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return std::binary_search(std::begin(kHanNumerals), std::end(kHanNumerals), c);
  }
}

}  // namespace

std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  // Broken bytes become replacement characters; a valid text is walked as it is, NULs included.
  const bool valid = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
  GCharPtr repaired(valid ? nullptr : g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  const char* begin = valid ? text.data() : repaired.get();
  const char* end = valid ? text.data() + text.size() : repaired.get() + strlen(repaired.get());
  bool joined = false;  // the previous scalar was a zero-width joiner
  for (const char* p = begin; p < end; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    const char* next = g_utf8_next_char(p);
    if (out.empty() || !(joined || extendsCharacter(c)))
      out.emplace_back(p, next);
    else
      out.back().append(p, next);
    joined = c == 0x200D;
  }
  return out;
}

bool isNumberCharacter(const std::string& character) {
  if (character.empty() || !g_utf8_validate(character.data(), static_cast<gssize>(character.size()), nullptr))
    return false;
  return hasNumericType(g_utf8_get_char(character.data()));
}

std::string keepDigits(const std::string& text, size_t count) {
  std::string out;
  size_t kept = 0;
  for (const auto& character : characters(text)) {
    if (kept == count) break;
    if (!isNumberCharacter(character)) continue;
    out += character;
    ++kept;
  }
  return out;
}

}  // namespace ui

/*
 * Holds the yes-or-no rules for raising an alert and the helpers that shape its text. The
 * functions keep no state between calls. Text is cut by characters and not by bytes, and malformed
 * UTF-8 is repaired by `firstCharacters` but returned as it came by `trimmed`.
 */
#include "alerts/rules/AlertRules.h"

#include <glib.h>
#include <pango/pango.h>

#include <vector>

#include "platform/core/GObjectPtr.h"
#include "ui/rules/DigitText.h"

namespace alerts {

bool suppressed(const Foreground& f) {
  return f.appActive && f.windowVisible && f.windowFocused && !f.windowMinimized;
}

// A signal the desktop does not give counts as no quiet: with all three absent this is false,
// false and not true, so nothing is held.
bool held(const QuietSignals& quiet) {
  return quiet.inhibited.value_or(false) || quiet.paused.value_or(false) || !quiet.bannersShown.value_or(true);
}

std::string notifiedLine(const std::string& title, const std::string& body) { return title + ": " + body; }

std::string firstCharacters(const std::string& text, size_t limit) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    GCharPtr fixed(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    std::string valid = fixed.get();
    return firstCharacters(valid, limit);
  }
  const glong scalars = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
  // Pango fills one entry per character and one more for the end of the text, hence the extra
  // element.
  std::vector<PangoLogAttr> attrs(static_cast<size_t>(scalars) + 1);
  // Grapheme cluster boundaries are the cursor positions.
  pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, nullptr, attrs.data(),
                      static_cast<int>(attrs.size()));
  size_t clusters = 0;
  const char* p = text.data();
  for (glong i = 0; i < scalars; ++i) {
    if (attrs[static_cast<size_t>(i)].is_cursor_position && i > 0) {
      // A boundary closes the cluster before it. With "abc" and a limit of 2, the one before "b"
      // counts 1 and the one before "c" counts 2, which returns "ab".
      if (++clusters == limit) return std::string(text.data(), p);
    }
    p = g_utf8_next_char(p);
  }
  return text;
}

// "A 1204" gives "04" and "A 7" gives "7".
std::string avatar(const std::string& visitor) {
  std::vector<std::string> numerals;
  for (const auto& character : ui::characters(visitor))
    if (ui::isNumberCharacter(character)) numerals.push_back(character);
  if (numerals.empty()) return "•";
  if (numerals.size() == 1) return numerals[0];
  return numerals[numerals.size() - 2] + numerals.back();
}

std::string trimmed(const std::string& text) {
  auto isSpace = [](gunichar c) {
    return g_unichar_isspace(c) || c == 0x0085 || c == 0x00A0 || c == 0x2028 || c == 0x2029;
  };
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && isSpace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (!prev || !isSpace(g_utf8_get_char(prev))) break;
    end = prev;
  }
  return std::string(begin, end);
}

}  // namespace alerts

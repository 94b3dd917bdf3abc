/*
 * Finds the message catalogues from the running program's own path, points gettext at them and
 * fills the placeholders of translated texts.
 */
#include "platform/core/Translation.h"

#include <glib/gi18n.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <filesystem>

namespace i18n {

std::string catalogueDir() {
  char self[PATH_MAX];
  // readlink writes no terminating zero, so the returned length has to bound the string.
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::filesystem::path dir = std::filesystem::path(std::string(self, static_cast<size_t>(length))).parent_path();
  std::error_code ec;
  // A build tree keeps them beside the programs; /usr/bin/locale, the program, is no folder.
  if (std::filesystem::is_directory(dir / "locale", ec)) return (dir / "locale").string();
  return (dir / QUORIX_LOCALE_DIR).lexically_normal().string();
}

void setUp(const std::string& dir) {
  std::setlocale(LC_ALL, "");
  // With an empty dir gettext keeps its default folder.
  if (!dir.empty()) bindtextdomain(GETTEXT_PACKAGE, dir.c_str());
  bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
  textdomain(GETTEXT_PACKAGE);
}

std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  auto next = values.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    if (next != values.end() && text.compare(i, 2, "{}") == 0) {
      // A value is not scanned again, so a "{}" inside it stays. "{} / {}" with the single value
      // "3" gives "3 / {}".
      out += *next++;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace i18n

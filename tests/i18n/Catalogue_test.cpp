/*
 * Checks the English translation against the texts the code uses now. The update script writes a
 * fresh template into the temporary home, one parser reads both that template and po/en.po into
 * maps with the same keys, and the tests compare the maps in each direction: nothing missing,
 * nothing left over. Placeholders are compared as well, since a translation that loses or reorders
 * a value would show wrong data. The script has to succeed first, as the comparisons rest on the
 * file it leaves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "support/TempHome.h"

namespace {

struct Entry {
  std::string text;
  bool fuzzy = false;
};
// Keyed by the context and the message id ("context\x04id", as gettext does).
using Catalogue = std::map<std::string, Entry>;

// Takes what lies between the first and the last quote, so escaped quotes inside stay part of the
// text. A backslash pair becomes one character: n and t turn into newline and tab, any other
// character stands for itself.
std::string unquote(const std::string& line) {
  std::string out;
  size_t first = line.find('"'), last = line.rfind('"');
  for (size_t i = first + 1; i < last; ++i) {
    if (line[i] != '\\' || i + 1 >= last) {
      out += line[i];
      continue;
    }
    char c = line[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

// The live entries of a .po or .pot file (obsolete "#~" ones are left out).
Catalogue read(const std::string& path) {
  Catalogue out;
  std::ifstream in(path);
  std::string line, context, id, text, *field = nullptr;
  bool fuzzy = false, any = false;
  // Stores the entry gathered so far and resets the state for the next. The header has an empty id
  // and is dropped. Context "menu" with id "Open" gives the key "menu\x04Open"; without a context
  // the id alone is the key.
  auto flush = [&] {
    if (any && !id.empty()) out[context.empty() ? id : context + '\x04' + id] = {text, fuzzy};
    context.clear(), id.clear(), text.clear(), fuzzy = any = false, field = nullptr;
  };
  while (std::getline(in, line)) {
    if (line.empty()) {
      flush();
    } else if (line.rfind("#,", 0) == 0) {
      fuzzy = line.find("fuzzy") != std::string::npos;
    } else if (line[0] == '#') {
      continue;
    } else if (line.rfind("msgctxt ", 0) == 0) {
      field = &context, *field = unquote(line), any = true;
    } else if (line.rfind("msgid ", 0) == 0) {
      field = &id, *field = unquote(line), any = true;
    } else if (line.rfind("msgstr ", 0) == 0) {
      field = &text, *field = unquote(line);
    } else if (line[0] == '"' && field) {
      *field += unquote(line);
    }
  }
  // The last entry may have no blank line after it.
  flush();
  return out;
}

// The values a text takes, in order: "{}" and printf's directives.
std::vector<std::string> placeholders(const std::string& text) {
  static const std::regex kPlaceholder(R"(\{\}|%(\d+\$)?[-+ #0']*\d*(\.\d+)?(hh|h|ll|l|z|j|t|L)?[diouxXeEfgGcsp])");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

std::string shown(const std::string& key) {
  size_t split = key.find('\x04');
  return split == std::string::npos ? key : "[" + key.substr(0, split) + "] " + key.substr(split + 1);
}

// The template as the update script extracts it from the code and the .ui files now.
Catalogue templateFromTheCode() {
  const std::string pot = TempHome::root() / "quorix.pot";
  const std::string command = "bash '" QUORIX_SOURCE_DIR "/scripts/update-po.sh' --pot '" + pot + "'";
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read(pot);
}

TEST(Catalogue, EveryTextOfTheCodeHasAnEnglishTranslationWithTheSameValues) {
  const Catalogue pot = templateFromTheCode();
  const Catalogue english = read(QUORIX_SOURCE_DIR "/po/en.po");
  // An empty or truncated template would let the loop below pass without checking anything.
  ASSERT_GT(pot.size(), 50u);
  for (const auto& [key, unused] : pot) {
    SCOPED_TRACE(shown(key));
    auto found = english.find(key);
    ASSERT_NE(found, english.end()) << "not in po/en.po: run bash scripts/update-po.sh and translate it";
    EXPECT_FALSE(found->second.text.empty()) << "untranslated in po/en.po";
    EXPECT_FALSE(found->second.fuzzy) << "fuzzy in po/en.po: check the translation and drop the flag";
    const std::string id = key.substr(key.find('\x04') == std::string::npos ? 0 : key.find('\x04') + 1);
    // Both order and spelling count: "%s" and "%1$s" are different here.
    EXPECT_EQ(placeholders(found->second.text), placeholders(id));
  }
}

TEST(Catalogue, HoldsNoLiveTextTheCodeNoLongerHas) {
  const Catalogue pot = templateFromTheCode();
  for (const auto& [key, entry] : read(QUORIX_SOURCE_DIR "/po/en.po"))
    EXPECT_TRUE(pot.count(key)) << shown(key) << ": run bash scripts/update-po.sh";
}

TEST(Catalogue, PlaceholdersAreReadAsTheTextsUseThem) {
  struct Case {
    const char* text;
    std::vector<std::string> values;
  };
  // The third case shows that a doubled percent sign takes no value, and that a numbered directive
  // is kept whole.
  for (const Case& c : std::initializer_list<Case>{{"Загрузка… {} %", {"{}"}},
                                                   {"Прокси {} отказал в соединении с {}", {"{}", "{}"}},
                                                   {"%s из %d, %1$s, 50%%", {"%s", "%d", "%1$s"}},
                                                   {"без значений", {}}}) {
    EXPECT_EQ(placeholders(c.text), c.values) << c.text;
  }
}

}  // namespace

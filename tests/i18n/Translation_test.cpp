#include <glib/gi18n.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/core/Translation.h"

namespace {

TEST(Translation, FillPutsTheValuesInOrder) {
  struct Case {
    const char* text;
    std::initializer_list<std::string_view> values;
    const char* filled;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Прокси {} отказал в соединении с {}", {"proxy:3128", "app.quorix.ru"},
            "Прокси proxy:3128 отказал в соединении с app.quorix.ru"},
           {"{}{}", {"a", "b"}, "ab"},
           {"Загрузка… {} %", {"45"}, "Загрузка… 45 %"},
           {"{} из {}", {"1 КБ"}, "1 КБ из {}"},
           {"без значений", {"лишнее"}, "без значений"},
           {"{x} {", {"1"}, "{x} {"},
           {"{}", {"{}"}, "{}"}}) {
    EXPECT_EQ(i18n::fill(c.text, c.values), c.filled) << c.text;
  }
}

// The language as the environment gives it, the catalogues of this build tree.
class Language : public testing::Test {
 protected:
  void TearDown() override {
    g_unsetenv("LANGUAGE");
    g_unsetenv("LC_ALL");
    i18n::setUp(kDir);
  }
  static std::string in(const char* locale, const char* language, const char* text) {
    g_setenv("LC_ALL", locale, TRUE);
    if (language) g_setenv("LANGUAGE", language, TRUE);
    else g_unsetenv("LANGUAGE");
    i18n::setUp(kDir);
    return _(text);
  }
  static constexpr const char* kDir = QUORIX_BINARY_DIR "/locale";
};

TEST_F(Language, EnglishWhereAskedForRussianWhereNoCatalogueIs) {
  struct Case {
    const char* locale;
    const char* language;
    const char* expected;
  };
  // A fresh Debian has only C.UTF-8 and C, in which gettext reads no LANGUAGE (glibc 2.41);
  // scripts/install-deps.sh makes en_US.UTF-8.
  for (const Case& c : std::initializer_list<Case>{
           {"en_US.UTF-8", nullptr, "Your session has ended. Sign in again"},
           {"en_US.UTF-8", "en", "Your session has ended. Sign in again"},
           {"en_US.UTF-8", "de:en", "Your session has ended. Sign in again"},
           {"en_US.UTF-8", "ru", "Сессия закончилась — войдите снова"},
           {"C.UTF-8", nullptr, "Сессия закончилась — войдите снова"},
           {"C", "en", "Сессия закончилась — войдите снова"},
           {"C", nullptr, "Сессия закончилась — войдите снова"},
           // A locale the system does not have is the C locale.
           {"de_DE.UTF-8", nullptr, "Сессия закончилась — войдите снова"}}) {
    EXPECT_EQ(in(c.locale, c.language, "Сессия закончилась — войдите снова"), c.expected)
        << c.locale << " " << (c.language ? c.language : "-");
  }
}

TEST_F(Language, TheMessageHeaderIsNeverATextsTranslation) {
  EXPECT_EQ(in("en_US.UTF-8", "en", "Такого текста нет в каталоге"), std::string("Такого текста нет в каталоге"));
}

TEST(CatalogueDir, WithoutALocaleFolderBesideItAProgramLooksWhereTheInstallPutsThem) {
  // tests/ of the build tree has no locale folder: bin/../share/locale, as for /usr/bin.
  EXPECT_EQ(i18n::catalogueDir(), std::string(QUORIX_BINARY_DIR "/share/locale"));
}

}  // namespace

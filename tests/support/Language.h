#pragma once
#include <glib.h>
#include <glib/gi18n.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

// The client's texts in one language while it lives: "ru" (the message ids, what a locale
// without a catalogue of the client's gets) or "en" (the en_US.UTF-8 locale with this build
// tree's catalogue). Texts made before it keep the language they were made in.
class InLanguage {
 public:
  explicit InLanguage(std::string language) : language_(std::move(language)) {
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    saved_ = messages ? messages : "C";
    if (language_ == "en" && !std::setlocale(LC_MESSAGES, kEnglish))
      ADD_FAILURE() << "no " << kEnglish << " locale on this machine (scripts/install-deps.sh makes it)";
    bind();
  }
  ~InLanguage() {
    std::setlocale(LC_MESSAGES, saved_.c_str());
    bind();
  }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;

  // What the operator reads in this language.
  std::string operator()(const std::string& ru, const std::string& en) const { return language_ == "en" ? en : ru; }

  // The tests' processes: the build tree's catalogues. GLib decides once per process whether
  // g_dgettext (the .ui files' texts) translates at all, and would say never when asked first
  // in a locale without a catalogue of the client's; asked in the C locale, it always does.
  static void setUpProcess() {
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    std::string saved = messages ? messages : "C";
    std::setlocale(LC_MESSAGES, "C");
    bind();
    (void)g_dgettext(GETTEXT_PACKAGE, "");
    std::setlocale(LC_MESSAGES, saved.c_str());
  }

 private:
  static constexpr const char* kEnglish = "en_US.UTF-8";
  static void bind() {
    bindtextdomain(GETTEXT_PACKAGE, QUORIX_BINARY_DIR "/locale");
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    // Setting the domain again drops what gettext has looked up in the other language.
    textdomain(GETTEXT_PACKAGE);
  }

  std::string language_;
  std::string saved_;
};

// The languages the client's texts are checked in.
inline const char* const kLanguages[] = {"ru", "en"};

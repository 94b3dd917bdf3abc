#pragma once
#include <glib.h>
#include <glib/gi18n.h>

#include <clocale>
#include <string>

#include "platform/core/Translation.h"

// The client's texts in one language while it lives: "ru" (the message ids, what a locale
// without a catalogue of the client's gets) or "en" (this build tree's catalogue). Texts made
// before it keep the language they were made in.
class InLanguage {
 public:
  explicit InLanguage(std::string language) : language_(std::move(language)) {
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    saved_ = messages ? messages : "C";
    // gettext reads no LANGUAGE in the C locale.
    if (saved_ == "C" || saved_ == "POSIX") std::setlocale(LC_MESSAGES, "C.UTF-8");
    g_setenv("LANGUAGE", language_.c_str(), TRUE);
    bind();
  }
  ~InLanguage() {
    g_unsetenv("LANGUAGE");
    std::setlocale(LC_MESSAGES, saved_.c_str());
    bind();
  }
  InLanguage(const InLanguage&) = delete;
  InLanguage& operator=(const InLanguage&) = delete;

  // What the operator reads in this language.
  std::string operator()(const std::string& ru, const std::string& en) const { return language_ == "en" ? en : ru; }
  const std::string& name() const { return language_; }

  // The tests' processes: the build tree's catalogues, and GLib told once, in a language that
  // has one, that the client's domain is translated (it decides that once per process, for the
  // .ui files' texts, and would decide "never" in a locale without a catalogue).
  static void setUpProcess() {
    g_setenv("LANGUAGE", "en", TRUE);
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    std::string saved = messages ? messages : "C";
    if (saved == "C" || saved == "POSIX") std::setlocale(LC_MESSAGES, "C.UTF-8");
    bind();
    (void)g_dgettext(GETTEXT_PACKAGE, "");
    g_unsetenv("LANGUAGE");
    std::setlocale(LC_MESSAGES, saved.c_str());
    bind();
  }

 private:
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

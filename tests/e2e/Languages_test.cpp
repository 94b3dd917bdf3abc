// The real client in the operator's language: English where the desktop asks for it, with the
// catalogue found beside the program; Russian, as ever, where no catalogue is.
#include <gtest/gtest.h>

#include "e2e/Journey.h"

namespace {

using Languages = e2e::Journey;

TEST_F(Languages, TheSignInSpeaksTheDesktopsLanguage) {
  struct Case {
    const char* lang;
    const char* language;  // empty: not set
    const char* message;
  };
  for (const Case& c : {Case{"en_US.UTF-8", "", "Check the email address"},
                        Case{"C.UTF-8", "", "Проверьте адрес почты"},
                        Case{"C", "en", "Проверьте адрес почты"},
                        Case{"de_DE.UTF-8", "de", "Проверьте адрес почты"}}) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.language);
    client->setEnv({{"LANG", c.lang}, {"LANGUAGE", c.language}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
    client->start();
    waitForFocusedField();
    // Return on the empty address: the message under the field.
    ASSERT_TRUE(client->send("key:return\n"));
    auto shown = client->askUntil("texts", [&](const std::string& t) {
      return t.find(std::string(" ") + c.message + "\n") != std::string::npos;
    });
    EXPECT_TRUE(shown && shown->find(std::string(" ") + c.message + "\n") != std::string::npos)
        << (shown ? *shown : "no texts");
    client->stop();
  }
}

}  // namespace

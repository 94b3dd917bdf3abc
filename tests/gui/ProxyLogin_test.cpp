// The card that asks for a proxy's login.
#include <gtest/gtest.h>


#include "cabinet/ProxyLoginPanel.h"

namespace {

// Takes the card through a sign-in and a cancel. Return in the password field calls onLogin only
// once a name is filled in; signing in and cancelling both end the asking.
TEST(ProxyLoginPanelTest, ReturnMovesOnThenSignsInAndThePasswordIsCleared) {
  ProxyLoginPanel panel;
  // Empty until onLogin runs, which tells a refused Return from a login with blank fields.
  std::optional<proxylogins::Login> given;
  bool kept = false, cancelled = false;
  panel.onLogin = [&](const proxylogins::Login& login, bool remember) {
    given = login;
    kept = remember;
  };
  panel.onCancel = [&] { cancelled = true; };
  panel.ask("proxy.corp:3128", false);
  EXPECT_TRUE(panel.asking());
  EXPECT_EQ(std::string(panel.note().get_text()), "Прокси proxy.corp:3128 просит имя пользователя и пароль.");
  // No name, no sign-in.
  panel.password().set_text("pw");
  g_signal_emit_by_name(panel.password().gobj(), "activate");
  EXPECT_FALSE(given);
  panel.user().set_text("operator");
  panel.password().set_text("s3cret");
  panel.remember().set_active(true);
  g_signal_emit_by_name(panel.password().gobj(), "activate");
  ASSERT_TRUE(given);
  EXPECT_EQ(*given, (proxylogins::Login{"operator", "s3cret"}));
  EXPECT_TRUE(kept);
  EXPECT_FALSE(panel.asking());
  // The password does not stay in the field after it has been handed over.
  EXPECT_EQ(std::string(panel.password().get_text()), "");

  // The flag says that the proxy turned down the last login, which changes the note.
  panel.ask("proxy.corp:3128", true);
  EXPECT_EQ(std::string(panel.note().get_text()),
            "Прокси proxy.corp:3128 не принял имя пользователя или пароль. Попробуйте ещё раз.");
  panel.cancel();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(panel.asking());
}

}  // namespace

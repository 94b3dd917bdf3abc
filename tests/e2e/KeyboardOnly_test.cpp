// The whole way in with the keyboard alone: real key presses through the X server, from the
// e-mail step to the cabinet and its setup card. It takes the display's focus, so the suite
// runs it on its own.
#include <gtest/gtest.h>

#include "e2e/Journey.h"

namespace {

using e2e::waitFor;

class KeyboardOnly : public e2e::Journey {
 public:
  // Each character as the key that types it.
  static std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) {
      if (c == '@')
        keys.push_back("at");
      else if (c == '.')
        keys.push_back("period");
      else
        keys.push_back(std::string(1, c));
    }
    return keys;
  }
  // Real presses to the client's window, which the window manager brings to the front first.
  void press(const std::vector<std::string>& keys) {
    auto found = runProcess({"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid",
                             std::to_string(client->pid()), "--name", "^Quorix$"});
    std::string window = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(window.empty()) << "no window of the client";
    runProcess({"/usr/bin/xdotool", "windowactivate", "--sync", window});
    std::vector<std::string> argv{"/usr/bin/xdotool", "key", "--clearmodifiers", "--delay", "30"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    runProcess(argv);
  }
};

TEST_F(KeyboardOnly, FromTheEmailStepToTheCabinet) {
  client->start();
  waitForFocusedField();
  auto email = keysOf("operator@example.com");
  email.push_back("Return");
  press(email);
  std::string code;
  ASSERT_TRUE(waitFor([&] { return !(code = service->latestCode("operator@example.com")).empty(); }));
  // The code step replaces the address step as soon as the reply is in; its field takes the
  // keyboard a moment after it shows.
  waitForStep("Код из письма", "Вход");
  press(keysOf(code));
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(client->dataDir() / "token"); }));
  waitForStep("Придумайте ПИН-код");
  press(keysOf("2468"));
  waitForStep("Повторите ПИН-код");
  press(keysOf("2468"));
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(client->dataDir() / "pin"); }));
  waitForCabinet();

  // The setup card over the cabinet: Return takes its button (turn on launch at login).
  auto entry = client->home() / "home/.config/autostart" / (client->applicationId() + ".desktop");
  ASSERT_TRUE(waitFor([&] {
    press({"Return"});
    return client->preference("launchAsked") == "true";
  }, 20)) << "the setup card did not answer the keyboard";
  EXPECT_TRUE(std::filesystem::exists(entry)) << entry;
}

// A restart with a stored sign-in: the engine comes up behind the unlock screen, yet nothing is
// asked of the service until the right PIN is typed, and then the page comes in one request.
TEST_F(KeyboardOnly, UnlockingAfterARestartAsksForThePageOnlyAfterThePin) {
  signInWithNewPin("2468");
  ASSERT_NO_FATAL_FAILURE(restartToTheUnlockScreen());
  const double typed = serviceClock();
  press(keysOf("2468"));
  expectThePageOnlyAfter(typed);
}

}  // namespace

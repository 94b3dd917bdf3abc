// Keyboard shortcuts and menu commands on the real window. These take the keyboard focus of
// the display, so the suite runs them one at a time.
#include <gtest/gtest.h>

#include "app/rules/ShellRules.h"
#include "BuildConfig.h"
#include "e2e/Journey.h"

namespace e2e {
std::string Client::applicationId() const {
  return shell::applicationId(buildconfig::kBundleId, env_.at("QUORIX_PROFILE"));
}
}  // namespace e2e

namespace {

using e2e::waitFor;

class Keys : public e2e::Journey {};

TEST_F(Keys, LockAndZoomFromTheKeyboard) {
  signInWithNewPin("2468");
  client->press("ctrl+0");
  ASSERT_TRUE(waitFor([&] { return client->preference("zoom") == "1.0" || client->preference("zoom") == "1"; }))
      << client->preference("zoom");
  for (int i = 0; i < 15; ++i) client->press("ctrl+plus");
  ASSERT_TRUE(waitFor([&] { return client->preference("zoom") == "2.0" || client->preference("zoom") == "2"; }))
      << client->preference("zoom");
  for (int i = 0; i < 20; ++i) client->press("ctrl+minus");
  ASSERT_TRUE(waitFor([&] { return client->preference("zoom").rfind("0.6", 0) == 0; })) << client->preference("zoom");

  client->press("ctrl+l");
  // Locked: no web view is offered to scripts.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  client->remove("js.txt");
  ASSERT_TRUE(client->send("js:1\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(client->file("js.txt"));
}

TEST_F(Keys, SignOutFromTheMenuWhileTheServiceIsDown) {
  signInWithNewPin("2468");
  service->stop();
  client->activateAction("logout");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  client->press("Return");  // "Выйти", the default button
  ASSERT_TRUE(waitFor([&] {
    return !std::filesystem::exists(client->dataDir() / "token") && !std::filesystem::exists(client->dataDir() / "pin");
  }, 10));
  waitForFocusedField();
}

}  // namespace

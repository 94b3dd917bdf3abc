// Keyboard shortcuts and menu commands on the real window. These take the keyboard focus of
// the display, so the suite runs them one at a time.
#include <gtest/gtest.h>

#include <sstream>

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

namespace {

// The client's visible windows titled "Quorix": the main window and any dialog over it.
std::vector<std::string> clientWindows(pid_t pid) {
  auto found = runProcess({"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Quorix$"});
  std::vector<std::string> out;
  std::istringstream lines(found.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}
bool transient(const std::string& window) {
  return runProcess({"/usr/bin/xprop", "-id", window, "WM_TRANSIENT_FOR"}).out.find("window id #") != std::string::npos;
}
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};
Box geometry(const std::string& window) {
  Box box;
  auto out = runProcess({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}).out;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") box.x = value;
    if (key == "Y") box.y = value;
    if (key == "WIDTH") box.width = value;
    if (key == "HEIGHT") box.height = value;
  }
  return box;
}

TEST_F(Keys, EscapeOnTheSignOutQuestionKeepsTheOperatorSignedIn) {
  signInWithNewPin("2468");
  client->activateAction("logout");
  std::string dialog, main;
  ASSERT_TRUE(waitFor([&] {
    dialog.clear();
    main.clear();
    for (const auto& window : clientWindows(client->pid())) (transient(window) ? dialog : main) = window;
    return !dialog.empty() && !main.empty();
  }, 10)) << "the question comes as a dialog of the window";
  // The window manager gives it the focus and centres it on the window.
  ASSERT_TRUE(waitFor([&] {
    return runProcess({"/usr/bin/xdotool", "getactivewindow"}).out.substr(0, dialog.size()) == dialog;
  }, 10));
  const Box over = geometry(dialog), under = geometry(main);
  EXPECT_NEAR(over.x + over.width / 2, under.x + under.width / 2, 40);
  EXPECT_NEAR(over.y + over.height / 2, under.y + under.height / 2, 60);
  const auto hints = runProcess({"/usr/bin/xprop", "-id", dialog, "WM_NORMAL_HINTS"}).out;
  EXPECT_NE(hints.find("program specified minimum size: " + std::to_string(over.width)), std::string::npos) << hints;
  EXPECT_NE(hints.find("program specified maximum size: " + std::to_string(over.width)), std::string::npos)
      << "not resizable: " << hints;

  runProcess({"/usr/bin/xdotool", "key", "Escape"});
  ASSERT_TRUE(waitFor([&] {
    for (const auto& window : clientWindows(client->pid()))
      if (window == dialog) return false;
    return true;
  }, 10)) << "Escape answers the question";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "token"));
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "pin"));
  auto sessions = service->get("/dev/sessions");
  EXPECT_NE(sessions.dump().find("operator@example.com"), std::string::npos) << sessions.dump();
  waitForCabinet();
}

}  // namespace

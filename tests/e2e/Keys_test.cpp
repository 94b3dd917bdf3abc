// Keyboard shortcuts and menu commands on the real window: the menu bar, the shortcuts after the
// window was closed and brought back, quitting from anywhere, a lock that keeps the keyboard
// from the page. These take the keyboard focus of the display, so the suite runs them one at a
// time.
#include <gtest/gtest.h>

#include <sstream>

#include "app/rules/ShellRules.h"
#include "BuildConfig.h"
#include "e2e/Journey.h"
#include "e2e/XwdPicture.h"

namespace e2e {
std::string Client::applicationId() const {
  return shell::applicationId(buildconfig::kBundleId, env_.at("QUORIX_PROFILE"));
}
}  // namespace e2e

namespace {

using e2e::waitFor;

using e2e::XwdPicture;

const e2e::Rgb kPage{243, 244, 246};

std::optional<XwdPicture> picture(const std::string& window) {
  return XwdPicture::parse(runProcess({"/usr/bin/xwd", "-silent", "-id", window}).out);
}

struct Place {
  int x = 0, y = 0;
};
Place placeOf(const std::string& window) {
  auto info = runProcess({"/usr/bin/xwininfo", "-id", window}).out;
  std::smatch x, y;
  static const std::regex left("Absolute upper-left X: +(-?[0-9]+)"), top("Absolute upper-left Y: +(-?[0-9]+)");
  Place p;
  if (std::regex_search(info, x, left)) p.x = std::stoi(x[1]);
  if (std::regex_search(info, y, top)) p.y = std::stoi(y[1]);
  return p;
}

// The menu titles along the window's top edge: a band of the page colour with dark letters in it.
bool menuBarShown(const XwdPicture& shot) {
  int page = 0, dark = 0, all = 0;
  for (int y = 2; y < 20 && y < shot.height(); ++y)
    for (int x = 0; x < 320 && x < shot.width(); ++x, ++all) {
      auto c = shot.at(x, y);
      if (c.near(kPage, 3)) ++page;
      if (c.r < 110 && c.g < 110 && c.b < 110) ++dark;
    }
  return all > 0 && page * 10 > all * 6 && dark > 40;
}

// The share of pixels that differ between two pictures of the screen in a rectangle.
double changed(const XwdPicture& a, const XwdPicture& b, int x0, int y0, int w, int h) {
  int differ = 0, all = 0;
  for (int y = y0; y < y0 + h && y < a.height() && y < b.height(); ++y)
    for (int x = x0; x < x0 + w && x < a.width() && x < b.width(); ++x, ++all)
      if (!a.at(x, y).near(b.at(x, y), 8)) ++differ;
  return all ? static_cast<double>(differ) / all : 0;
}

std::optional<XwdPicture> screen() { return XwdPicture::parse(runProcess({"/usr/bin/xwd", "-silent", "-root"}).out); }

class Keys : public e2e::Journey {
 protected:
  void expectMenuBar(const char* where) {
    std::string window;
    ASSERT_TRUE(waitFor([&] { return !(window = client->mainWindow()).empty(); })) << where;
    std::optional<XwdPicture> shot;
    EXPECT_TRUE(waitFor([&] { return (shot = picture(window)) && menuBarShown(*shot); }, 10)) << where;
  }
  // F10 drops the first menu down under its title; Escape folds it again.
  void expectF10OpensTheMenu(const char* where) {
    std::string window = client->mainWindow();
    ASSERT_FALSE(window.empty()) << where;
    client->press("Escape");
    auto before = screen();
    ASSERT_TRUE(before) << where;
    const Place at = placeOf(window);
    client->press("F10");
    std::optional<XwdPicture> after;
    EXPECT_TRUE(waitFor([&] { return (after = screen()) && changed(*before, *after, at.x + 10, at.y + 40, 180, 160) > 0.3; },
                        10))
        << where;
    client->press("Escape");
    EXPECT_TRUE(waitFor([&] { return (after = screen()) && changed(*before, *after, at.x + 10, at.y + 40, 180, 160) < 0.05; },
                        10))
        << where;
  }
  bool locked() {
    // The PIN field has the keyboard and no page answers scripts.
    auto focus = client->askUntil("responder", [](const std::string& r) { return r == "GtkText"; }, 10);
    return focus && *focus == "GtkText" && !client->ask("js:1", 2);
  }
  bool hidden() { return waitFor([&] { return client->mainWindow().empty(); }, 10); }
  bool shown() { return waitFor([&] { return !client->mainWindow().empty(); }, 20); }
  std::string zoom() { return client->preference("zoom"); }
};

TEST_F(Keys, TheMenuBarIsOnEveryScreenAndF10OpensIt) {
  client->start();
  waitForFocusedField();
  expectMenuBar("sign-in");
  expectF10OpensTheMenu("sign-in");
  client->stop();
  signInWithNewPin("2468");
  expectMenuBar("cabinet");
  expectF10OpensTheMenu("cabinet");
  client->stop();
  client->start();
  auto focus = client->askUntil("responder", [](const std::string& r) { return r == "GtkText"; });
  ASSERT_EQ(focus.value_or("<none>"), "GtkText");
  expectMenuBar("PIN unlock");
}

TEST_F(Keys, ShortcutsWorkAfterTheWindowWasClosedAndBroughtBack) {
  client->defaults({"write", "launchAsked", "-bool", "true"});
  signInWithNewPin("2468");

  // Ctrl+W hides it, a second launch brings it back, and Ctrl+L still locks.
  client->press("ctrl+w");
  ASSERT_TRUE(hidden());
  ASSERT_TRUE(client->launchAgain());
  ASSERT_TRUE(shown());
  client->press("ctrl+l");
  ASSERT_TRUE(locked());
  ASSERT_TRUE(client->send("type:2468\n"));
  ASSERT_TRUE(client->askUntil("js:1", [](const std::string& r) { return r == "1"; }));

  // The window manager's close, then a click on a notification; zoom still answers.
  client->press("alt+F4");
  ASSERT_TRUE(hidden());
  service->post("/dev/visitor/message", {{"text", "Здравствуйте"}, {"visitor", "Вера"}});
  ASSERT_TRUE(waitFor([&] { return desktop->shownCount() > 0; }));
  desktop->clickNotification();
  ASSERT_TRUE(shown());
  client->press("ctrl+0");
  client->press("ctrl+plus");
  ASSERT_TRUE(waitFor([&] { return zoom().rfind("1.1", 0) == 0; })) << zoom();

  // Closed again, back through the popup's «Ответ».
  client->press("ctrl+w");
  ASSERT_TRUE(hidden());
  service->post("/dev/visitor/message", {{"text", "Вы тут?"}, {"visitor", "Глеб"}});
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  ASSERT_TRUE(client->send("popup-answer\n"));
  ASSERT_TRUE(shown());
  client->press("ctrl+minus");
  ASSERT_TRUE(waitFor([&] { return zoom() == "1" || zoom() == "1.0"; })) << zoom();

  // Ctrl+Q ends the process, with the window's state saved.
  std::filesystem::remove(client->dataDir() / "window.json");
  client->press("ctrl+q");
  ASSERT_TRUE(client->waitForExit());
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "window.json"));
}

TEST_F(Keys, CtrlQEndsTheProcessWithThePopupOpen) {
  signInWithNewPin("2468");
  client->press("ctrl+w");
  ASSERT_TRUE(hidden());
  service->post("/dev/visitor/message", {{"text", "Добрый день"}, {"visitor", "Дина"}});
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  // The quick reply brings the popup forward with the keyboard.
  ASSERT_TRUE(client->send("popup-quick\n"));
  ASSERT_TRUE(waitFor([&] { return e2e::Client::activePid() == client->pid(); }));
  e2e::Client::pressHere("ctrl+q");
  ASSERT_TRUE(client->waitForExit());
}

// The popup never takes the keyboard by itself: Ctrl+Shift+R, pressed in the client, opens the
// quick reply of the card on show with the reply field ready for typing.
TEST_F(Keys, CtrlShiftRReachesTheQuickReplyOfTheCardOnShow) {
  client->defaults({"write", "launchAsked", "-bool", "true"});
  signInWithNewPin("2468");
  client->press("ctrl+w");
  ASSERT_TRUE(hidden());
  service->post("/dev/visitor/message", {{"text", "Do you deliver to Kazan?"}, {"visitor", "Zoya"}});
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  // Back to the window from the launcher; the card stays up in its corner.
  ASSERT_TRUE(client->launchAgain());
  ASSERT_TRUE(shown());
  const std::string window = client->mainWindow();
  auto active = [] { return runProcess({"/usr/bin/xdotool", "getactivewindow"}).out; };
  auto isMain = [&] {
    auto a = active();
    return !a.empty() && std::stoul(a) == std::stoul(window);
  };
  ASSERT_TRUE(waitFor(isMain));

  e2e::Client::pressHere("ctrl+shift+r");
  // The card has the keyboard, in a window of its own.
  ASSERT_TRUE(waitFor([&] { return e2e::Client::activePid() == client->pid() && !active().empty() && !isMain(); }));
  runProcess({"/usr/bin/xdotool", "type", "--delay", "40", "Yes, we do"});
  e2e::Client::pressHere("Return");
  ASSERT_TRUE(waitFor([&] { return e2e::contains(service->get("/dev/replies").dump(), "Yes, we do"); }))
      << service->get("/dev/replies").dump();

  // No card on show: the keys change nothing and the window keeps the keyboard.
  client->press("ctrl+shift+r");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(isMain());
  EXPECT_TRUE(client->ask("state"));
}

TEST_F(Keys, CtrlQEndsTheProcessWithADialogOpen) {
  signInWithNewPin("2468");
  const std::string window = client->mainWindow();
  client->activateAction("logout");
  // The question has the keyboard, in a window of its own.
  ASSERT_TRUE(waitFor([&] {
    auto active = runProcess({"/usr/bin/xdotool", "getactivewindow"}).out;
    return e2e::Client::activePid() == client->pid() && !active.empty() && std::stoul(active) != std::stoul(window);
  }));
  e2e::Client::pressHere("ctrl+q");
  ASSERT_TRUE(client->waitForExit());
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "token"));  // quitting is not signing out
}

TEST_F(Keys, ALockedWindowKeepsTheKeyboardFromThePage) {
  client->defaults({"write", "launchAsked", "-bool", "true"});
  signInWithNewPin("2468");
  client->press("ctrl+l");
  ASSERT_TRUE(locked());
  service->del("/dev/requests");
  // Without the lock holding it, the fifth Tab reached the page's links and forms. Now Tab goes
  // round the card: the fifth lands on its own link (whose Return would sign out by e-mail),
  // the sixth back in the PIN field.
  for (int i = 0; i < 5; ++i) client->press("Tab");
  EXPECT_EQ(client->ask("responder").value_or("<none>"), "GtkButton");
  client->press("Tab");
  EXPECT_EQ(client->ask("responder").value_or("<none>"), "GtkText");
  client->press("Return");
  client->press("space");
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  auto requests = service->get("/dev/requests");
  ASSERT_TRUE(requests.is_object());
  EXPECT_TRUE(requests["requests"].empty()) << requests.dump();
  EXPECT_TRUE(locked());
  // The right PIN lifts the lock and the page has the keyboard again.
  ASSERT_TRUE(client->send("type:2468\n"));
  auto focus = client->askUntil("responder", [](const std::string& r) { return r == "WebKitWebView"; });
  EXPECT_EQ(focus.value_or("<none>"), "WebKitWebView");
}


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

}  // namespace

namespace {

// The client's visible windows titled "Quorix": the main window and any dialog over it.
std::vector<std::string> clientWindows(pid_t pid) {
  auto found = runProcess(
      {"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Quorix$"});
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

// The question of the sign-out: the client's dialog over its window, once the window manager
// has given it the keyboard.
std::string activeQuestion(pid_t pid) {
  std::string dialog;
  waitFor([&] {
    dialog.clear();
    for (const auto& window : clientWindows(pid))
      if (transient(window)) dialog = window;
    return !dialog.empty() &&
           runProcess({"/usr/bin/xdotool", "getactivewindow"}).out.substr(0, dialog.size()) == dialog;
  }, 10);
  return dialog;
}

TEST_F(Keys, SignOutFromTheMenuWhileTheServiceIsDown) {
  signInWithNewPin("2468");
  service->stop();
  client->activateAction("logout");
  ASSERT_FALSE(activeQuestion(client->pid()).empty()) << "the question comes as a dialog with the keyboard";
  client->pressHere("Return");  // "Выйти", the default button
  ASSERT_TRUE(waitFor([&] {
    return !std::filesystem::exists(client->dataDir() / "token") && !std::filesystem::exists(client->dataDir() / "pin");
  }, 10));
  waitForFocusedField();
}

// What the cabinet's start let go (the sign-in screens, the HTTP library after the update
// check) comes back for a second sign-in in the same run, and its update check is made again.
TEST_F(Keys, SignOutFromTheCabinetAndSignInAgain) {
  client->defaults({"write", "launchAsked", "-bool", "true"});  // no setup card before the check
  signInWithNewPin("2468");
  auto versionChecks = [&] {
    int n = 0;
    const auto log = service->get("/dev/requests");
    for (const auto& r : log["requests"])
      if (r.value("path", "") == "/api/app/version") ++n;
    return n;
  };
  ASSERT_TRUE(waitFor([&] { return versionChecks() == 1; }, 20)) << service->get("/dev/requests").dump();
  client->activateAction("logout");
  ASSERT_FALSE(activeQuestion(client->pid()).empty());
  client->pressHere("Return");  // "Выйти"
  ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(client->dataDir() / "token"); }, 10));
  signInOnScreen("1357");
  EXPECT_TRUE(waitFor([&] { return versionChecks() == 2; })) << service->get("/dev/requests").dump();
  client->remove("window.png");
  ASSERT_TRUE(waitFor([&] { return isPng("window.png"); }));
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

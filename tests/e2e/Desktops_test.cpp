// The desktops operators run: GNOME's compositor with XWayland, a Wayland-only compositor, and
// on openbox the popup above other programs at double scale. Checked as the operator sees it:
// the X windows' place, states and stacking, the notifications, the replies that arrive.
#include <gtest/gtest.h>

#include "e2e/Compositor.h"
#include "e2e/Journey.h"
#include "e2e/XScreen.h"

namespace {

using e2e::contains;
using e2e::waitFor;

constexpr int kWidth = 400, kHeight = 206, kMargin = 16;

// The popup among the client's windows: the small utility window.
unsigned long popupWindow(const e2e::XScreen& x, pid_t pid) {
  for (auto window : x.windows(pid))
    if (contains(x.property(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY")) return window;
  return 0;
}
unsigned long mainWindow(const e2e::XScreen& x, pid_t pid) {
  for (auto window : x.windows(pid))
    if (contains(x.property(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL")) return window;
  return 0;
}

class Desktops : public e2e::Journey {
 public:
  void TearDown() override {
    client.reset();
    compositor.reset();
    Journey::TearDown();
  }

  std::string clientLog() const { return files::read(home / "client.log").value_or("") + files::read(home / "compositor.log").value_or(""); }

  // A visitor writes while the window is hidden; the popup and the notification come.
  void alertWithTheWindowHidden(const std::string& visitor) {
    ASSERT_TRUE(client->send("hide\n"));
    client->remove("popup.png");
    auto posted = service->post("/dev/visitor/message", {{"text", "Здравствуйте"}, {"visitor", visitor}});
    ASSERT_TRUE(posted.is_object()) << posted;
    ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); })) << "no popup";
    ASSERT_TRUE(waitFor([&] { return desktop->shownCount() >= 1; })) << "no notification";
  }
  void expectFloating(const e2e::XScreen& x, unsigned long popup) {
    const std::string states = x.property(popup, "_NET_WM_STATE");
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"})
      EXPECT_TRUE(contains(states, state)) << state << " in " << states;
    // Window managers need not list STICKY; the desktop number says it.
    EXPECT_TRUE(contains(x.property(popup, "_NET_WM_DESKTOP"), "4294967295")) << "on every workspace";
  }

  std::unique_ptr<e2e::Compositor> compositor;
};

// GNOME's Wayland session offers X11 through XWayland: the client runs there, so the popup is
// placed in the corner and kept above.
TEST_F(Desktops, OnGnomesCompositorThePopupIsInTheCornerAboveOtherWindows) {
  compositor = e2e::Compositor::mutter(home, *desktop);
  ASSERT_EQ(compositor->failure(), "");
  client->setEnv(compositor->env());
  const e2e::XScreen x(compositor->xEnv());
  ASSERT_NO_FATAL_FAILURE(signInWithNewPin("2468")) << clientLog();
  unsigned long main = 0;
  ASSERT_TRUE(waitFor([&] { return (main = mainWindow(x, client->pid())) != 0; })) << "no X window: not on X11";
  EXPECT_TRUE(contains(x.property(main, "WM_CLASS"), "\"quorix\", \"Quorix\"")) << x.property(main, "WM_CLASS");

  ASSERT_NO_FATAL_FAILURE(alertWithTheWindowHidden("Анна")) << clientLog();
  unsigned long popup = 0;
  ASSERT_TRUE(waitFor([&] { return (popup = popupWindow(x, client->pid())) != 0; }));
  e2e::Box box;
  ASSERT_TRUE(waitFor([&] {
    box = x.geometry(popup);
    return box.x + box.width == e2e::Compositor::kWidth - kMargin && box.y + box.height == e2e::Compositor::kHeight - kMargin;
  }, 5)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
  EXPECT_EQ(box.width, kWidth);
  EXPECT_EQ(box.height, kHeight);
  expectFloating(x, popup);

  const unsigned long another = startAnotherProgram(x, "700x500+0+0", compositor->xEnv());
  ASSERT_NE(another, 0u) << files::read(home / "other.log").value_or("");
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == another; }, 10));
  EXPECT_GT(x.level(popup), x.level(another)) << "the other program's window covers the popup";

  // Launched again from the desktop: the running window comes forward with the launch's token.
  const std::string startupId = "e2e-launch-" + std::to_string(::getpid()) + "_TIME0";
  auto env = client->env();
  env["DESKTOP_STARTUP_ID"] = startupId;
  e2e::Child again({(e2e::programDir() / "quorix").string()}, env, home / "again.log");
  ASSERT_TRUE(waitFor([&] { return !again.running(); }, 20));
  ASSERT_TRUE(waitFor([&] { return mainWindow(x, client->pid()) != 0; }, 10)) << "the window did not come back";
  main = mainWindow(x, client->pid());
  EXPECT_TRUE(waitFor([&] { return contains(x.property(main, "_NET_STARTUP_ID"), startupId); }, 5))
      << x.property(main, "_NET_STARTUP_ID");
  EXPECT_GT(x.level(popup), x.level(main)) << "the main window covers the popup";
}

// On GNOME's compositor too a restart unlocks with real key presses (through XWayland), and
// the page is asked for only once the PIN is in.
TEST_F(Desktops, OnGnomesCompositorARestartUnlocksWithTheKeyboard) {
  compositor = e2e::Compositor::mutter(home, *desktop);
  ASSERT_EQ(compositor->failure(), "");
  client->setEnv(compositor->env());
  const e2e::XScreen x(compositor->xEnv());
  ASSERT_NO_FATAL_FAILURE(signInWithNewPin("2468")) << clientLog();
  ASSERT_NO_FATAL_FAILURE(restartToTheUnlockScreen()) << clientLog();
  unsigned long main = 0;
  ASSERT_TRUE(waitFor([&] { return (main = mainWindow(x, client->pid())) != 0; })) << "no X window: not on X11";
  x.activate(main);
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == main; }, 10)) << "the compositor did not focus the window";
  const double typed = serviceClock();
  x.run({"/usr/bin/xdotool", "key", "--clearmodifiers", "--delay", "30", "2", "4", "6", "8"});
  expectThePageOnlyAfter(typed);
}

// Wayland only: the compositor places the popup, the notification is still sent and the quick
// reply still works.
TEST_F(Desktops, OnAWaylandOnlyCompositorTheQuickReplyWorks) {
  compositor = e2e::Compositor::weston(home);
  ASSERT_EQ(compositor->failure(), "");
  client->setEnv(compositor->env());
  ASSERT_NO_FATAL_FAILURE(signInWithNewPin("2468")) << clientLog();
  ASSERT_NO_FATAL_FAILURE(alertWithTheWindowHidden("Борис")) << clientLog();
  ASSERT_TRUE(client->send("popup-quick\npopup-text:Сейчас отвечу\npopup-send\n"));
  ASSERT_TRUE(waitFor([&] { return contains(service->get("/dev/replies").dump(), "Сейчас отвечу"); }))
      << "the reply did not arrive";
  EXPECT_TRUE(client->running()) << files::read(home / "client.log").value_or("");
}

// These take the display's focus: run one at a time, with the keyboard tests.
class Stacking : public Desktops {};

// At double scale the popup keeps its logical size and margins: 32 device pixels from the
// corner, above another program the operator turns to, and again when shown anew.
TEST_F(Stacking, AtDoubleScaleThePopupIsInTheCornerAboveAnotherProgram) {
  client->setEnv({{"GDK_SCALE", "2"}});
  const e2e::XScreen x;
  const e2e::Box screen = x.screen();
  ASSERT_NO_FATAL_FAILURE(signInWithNewPin("2468")) << clientLog();
  ASSERT_NO_FATAL_FAILURE(alertWithTheWindowHidden("Вера")) << clientLog();
  unsigned long popup = 0;
  ASSERT_TRUE(waitFor([&] { return (popup = popupWindow(x, client->pid())) != 0; }));
  e2e::Box box;
  ASSERT_TRUE(waitFor([&] {
    box = x.geometry(popup);
    return box.x + box.width == screen.width - 2 * kMargin && box.y + box.height == screen.height - 2 * kMargin;
  }, 5)) << box.x << "," << box.y << " " << box.width << "x" << box.height << " on " << screen.width << "x"
         << screen.height;
  EXPECT_EQ(box.width, 2 * kWidth);
  EXPECT_EQ(box.height, 2 * kHeight);
  expectFloating(x, popup);

  const unsigned long another = startAnotherProgram(x, "700x500+0+0");
  ASSERT_NE(another, 0u) << files::read(home / "other.log").value_or("");
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == another; }, 10));
  EXPECT_GT(x.level(popup), x.level(another)) << "the other program's window covers the popup";

  // A reply takes the popup away; the next visitor brings it back, still above.
  ASSERT_TRUE(client->send("popup-quick\npopup-text:Да\npopup-send\n"));
  ASSERT_TRUE(waitFor([&] { return x.windows(client->pid()).empty(); })) << "the popup stayed";
  x.activate(another);
  service->post("/dev/visitor/message", {{"text", "Ещё вопрос"}, {"visitor", "Гена"}});
  ASSERT_TRUE(waitFor([&] { return (popup = popupWindow(x, client->pid())) != 0; })) << "no popup";
  ASSERT_TRUE(waitFor([&] { return contains(x.property(popup, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"); }, 5));
  expectFloating(x, popup);
  EXPECT_GT(x.level(popup), x.level(another)) << "the other program's window covers the popup";
}

}  // namespace

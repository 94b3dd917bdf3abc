// The status icon in a real panel (Xfce's notification area), as the operator meets it: the
// client's own icon drawn where the desktop's theme has none, the attention mark while a
// visitor waits and gone once the conversation is taken, and clicks at the icon's place that
// bring a covered or minimized window forward and hide the one in front.
#include <gtest/gtest.h>

#include "e2e/Journey.h"
#include "e2e/XfcePanel.h"

namespace {

using e2e::contains;
using e2e::waitFor;

// The icon's colours: the logo's ground and green, and the attention mark's orange.
constexpr e2e::Rgb kGround{0x23, 0x26, 0x2B}, kGreen{0x2B, 0xDB, 0x7C}, kOrange{0xFF, 0x6A, 0x2B};

class PanelIcon : public e2e::Journey {
 protected:
  void TearDown() override {
    client.reset();
    panel.reset();
    Journey::TearDown();
  }
  std::string logs() const {
    return files::read(home / "panel.log").value_or("") + files::read(home / "client.log").value_or("");
  }

  // What the panel shows of the icon now: its ground, its green and the attention orange.
  struct Look {
    e2e::XfcePanel::Found ground, green, orange;
  };
  // Once the icon's place is known, only there: a notification on screen may cover part of the
  // panel elsewhere.
  Look look() const {
    Look out;
    auto picture = panel->picture();
    if (!picture) return out;
    out.ground = panel->find(*picture, kGround, 12, place);
    out.green = panel->find(*picture, kGreen, 40, place);
    out.orange = panel->find(*picture, kOrange, 40, place);
    return out;
  }
  // The client's icon on the panel; without the attention mark when `attention` is false.
  bool iconShown(bool attention) {
    return waitFor([&] {
      now = look();
      return now.ground.count >= 20 && now.green.count >= 2 && (attention ? now.orange.count >= 4 : now.orange.count == 0);
    });
  }
  std::string seen() const {
    return "ground " + std::to_string(now.ground.count) + ", green " + std::to_string(now.green.count) + ", orange " +
           std::to_string(now.orange.count);
  }

  // A click at the icon's place on the screen, as the operator's mouse; then the pointer
  // leaves the panel, so that the icon's tooltip is not over the next picture.
  void clickTheIcon() {
    const e2e::Box box = now.ground.box;
    x.run({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(box.x + box.width / 2),
           std::to_string(box.y + box.height / 2), "click", "1"});
    x.run({"/usr/bin/xdotool", "mousemove", "--sync", "960", "700"});
  }
  unsigned long mainWindow() {
    const std::string id = client->mainWindow();
    return id.empty() ? 0 : std::stoul(id);
  }
  // The main window shown, active and above `other` (when there is one).
  bool inFront() {
    return waitFor([&] {
      const unsigned long main = mainWindow();
      return main && x.activeWindow() == main && (!otherWindow || x.level(main) > x.level(otherWindow));
    }, 10);
  }

  e2e::XScreen x;
  std::unique_ptr<e2e::XfcePanel> panel;
  unsigned long otherWindow = 0;
  Look now;
  std::optional<e2e::Box> place;
};

TEST_F(PanelIcon, ThePanelDrawsTheIconAndTheAttentionMarkAndItsClicksBringOrHideTheWindow) {
  panel = std::make_unique<e2e::XfcePanel>(home, *desktop);
  ASSERT_EQ(panel->failure(), "");
  ASSERT_NO_FATAL_FAILURE(signInWithNewPin("1357")) << logs();

  // Run from the build, the client's icon is in no theme the panel knows: what it draws is the
  // client's own pictures.
  ASSERT_TRUE(iconShown(false)) << seen() << "\n" << logs();
  EXPECT_LE(now.ground.box.height, e2e::XfcePanel::kHeight) << "the icon is bigger than the panel";
  // Its place, with a margin for the mark over the ground's rounded corner.
  place = e2e::Box{now.ground.box.x - 4, now.ground.box.y - 4, now.ground.box.width + 8, now.ground.box.height + 8};

  // A visitor waits: the icon gets its mark; the conversation is taken: the mark goes.
  auto posted = service->post("/dev/visitor/message", {{"text", "Здравствуйте"}, {"visitor", "Олег"}});
  ASSERT_TRUE(posted.is_object()) << posted;
  EXPECT_TRUE(iconShown(true)) << seen();
  // In the icon's top right quarter.
  const e2e::Box mark = now.orange.box, icon = now.ground.box;
  EXPECT_TRUE(mark.x >= icon.x + icon.width / 2 && mark.y + mark.height <= icon.y + icon.height / 2 + 1)
      << "the mark is not in the icon's corner: " << mark.x << "," << mark.y << " " << mark.width << "x" << mark.height;
  auto taken = service->post("/dev/visitor/handoff", nlohmann::json::object());
  ASSERT_TRUE(taken.is_object()) << taken;
  EXPECT_TRUE(iconShown(false)) << "the attention mark stays after the conversation was taken: " << seen();

  // Covered by another program's window: a click brings the client's window over it.
  unsigned long main = mainWindow();
  ASSERT_NE(main, 0u);
  const e2e::Box window = x.geometry(main);
  otherWindow = startAnotherProgram(x, std::to_string(window.width) + "x" + std::to_string(window.height) + "+" +
                                         std::to_string(window.x) + "+" + std::to_string(window.y));
  ASSERT_NE(otherWindow, 0u);
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == otherWindow && x.level(otherWindow) > x.level(main); }, 10));
  clickTheIcon();
  ASSERT_TRUE(inFront()) << "the covered window did not come forward";

  // In front and in use: a click hides it, the next brings it back.
  clickTheIcon();
  auto state = client->askUntil("state", [](const std::string& s) { return contains(s, "hidden=true"); });
  ASSERT_TRUE(state && contains(*state, "hidden=true")) << state.value_or("<no answer>");
  EXPECT_EQ(mainWindow(), 0u);
  clickTheIcon();
  ASSERT_TRUE(inFront()) << "the hidden window did not come back";

  // Minimized: one click brings it back.
  x.run({"/usr/bin/xdotool", "windowminimize", "--sync", std::to_string(mainWindow())});
  ASSERT_TRUE(waitFor([&] { return mainWindow() == 0; }, 10)) << "not minimized";
  clickTheIcon();
  ASSERT_TRUE(inFront()) << "the minimized window did not come back with one click";
  state = client->ask("state");
  EXPECT_TRUE(state && contains(*state, "hidden=false")) << state.value_or("<no answer>");
}

}  // namespace

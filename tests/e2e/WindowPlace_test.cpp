// Where the main window opens, as the operator sees it under the window manager: inside the
// screen at any scale, and where it was left. These move the display's pointer, so the suite
// runs them one at a time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/Journey.h"

namespace {

using e2e::waitFor;

// A window with its frame, in the screen's pixels.
struct FrameBox {
  int x = 0, y = 0, width = 0, height = 0, top = 0;
  bool operator==(const FrameBox&) const = default;
};

std::optional<int> field(const std::string& text, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(name + ":\\s+(-?[0-9]+)"))) return std::nullopt;
  return std::stoi(m[1]);
}

class WindowPlace : public e2e::Journey {
 protected:
  std::string window() {
    std::string id;
    waitFor([&] { return !(id = client->mainWindow()).empty(); });
    return id;
  }
  // The client window's place grown by the frame the window manager drew around it.
  std::optional<FrameBox> framed() {
    auto id = window();
    if (id.empty()) return std::nullopt;
    auto info = runProcess({"/usr/bin/xwininfo", "-id", id}).out;
    auto extents = runProcess({"/usr/bin/xprop", "-id", id, "_NET_FRAME_EXTENTS"}).out;
    std::smatch m;
    if (!std::regex_search(extents, m, std::regex("= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)"))) return std::nullopt;
    int left = std::stoi(m[1]), right = std::stoi(m[2]), top = std::stoi(m[3]), bottom = std::stoi(m[4]);
    auto x = field(info, "Absolute upper-left X"), y = field(info, "Absolute upper-left Y");
    auto w = field(info, "Width"), h = field(info, "Height");
    if (!x || !y || !w || !h) return std::nullopt;
    return FrameBox{*x - left, *y - top, *w + left + right, *h + top + bottom, top};
  }
  // Waits until the window has settled where the window manager put it.
  FrameBox settled() {
    std::optional<FrameBox> last, now;
    waitFor([&] {
      last = now;
      now = framed();
      return now && last && *now == *last;
    });
    return now.value_or(FrameBox{});
  }
  static FrameBox screen() {
    auto info = runProcess({"/usr/bin/xwininfo", "-root"}).out;
    return FrameBox{0, 0, field(info, "Width").value_or(0), field(info, "Height").value_or(0)};
  }
  static bool inside(const FrameBox& b, const FrameBox& s) {
    return b.x >= s.x && b.y >= s.y && b.x + b.width <= s.x + s.width && b.y + b.height <= s.y + s.height;
  }
  void quitFromTheKeyboard() {
    client->press("ctrl+q");
    ASSERT_TRUE(waitFor([&] { return !client->running(); }, 15));
  }
  // The operator drags the title bar.
  void drag(const FrameBox& from, int dx, int dy) {
    const int x = from.x + from.width / 2, y = from.y + std::max(1, from.top / 2);
    runProcess({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "mousedown",
                "1", "sleep", "0.2", "mousemove", std::to_string(x + dx / 4), std::to_string(y + dy / 4), "sleep",
                "0.2", "mousemove", std::to_string(x + dx / 2), std::to_string(y + dy / 2), "sleep", "0.2",
                "mousemove", std::to_string(x + dx), std::to_string(y + dy), "sleep", "0.2", "mouseup", "1"});
  }
  nlohmann::json savedState() {
    return nlohmann::json::parse(files::read(client->dataDir() / "window.json").value_or(""), nullptr, false);
  }
};

TEST_F(WindowPlace, OpensWithinTheScreenAtScaleTwo) {
  client->setEnv("GDK_SCALE", "2");
  client->start();
  auto box = settled();
  EXPECT_TRUE(inside(box, screen())) << box.x << "," << box.y << " " << box.width << "x" << box.height;
  // As large as fits: its default 1280×820 is more than the 960×540 the screen has at scale 2.
  EXPECT_GE(box.width, screen().width - 4);
  EXPECT_GE(box.height, screen().height - 4);
  quitFromTheKeyboard();
  auto state = savedState();
  ASSERT_TRUE(state.is_object());
  EXPECT_LE(state.value("width", 0), 960);
  EXPECT_LE(state.value("height", 0), 540);
}

// The frame the window manager draws is counted in: the framed window sits in the middle.
TEST_F(WindowPlace, AFirstStartIsCentredWithItsFrame) {
  client->start();
  auto box = settled();
  ASSERT_GT(box.width, 0);
  EXPECT_LE(std::abs(2 * box.x + box.width - screen().width), 2) << box.x << " " << box.width;
  EXPECT_LE(std::abs(2 * box.y + box.height - screen().height), 2) << box.y << " " << box.height;
  quitFromTheKeyboard();
}

TEST_F(WindowPlace, ReopensWhereItWasMoved) {
  client->start();
  auto before = settled();
  ASSERT_GT(before.width, 0);
  FrameBox moved = before;
  moved.x += 200;
  moved.y += 100;
  drag(before, 200, 100);
  ASSERT_TRUE(waitFor([&] { return framed() == moved; }, 10)) << framed().value_or(FrameBox{}).x;
  quitFromTheKeyboard();
  EXPECT_EQ(savedState().value("x", -1), moved.x);

  client->start();
  EXPECT_EQ(settled(), moved);
}

TEST_F(WindowPlace, APlaceFarOffTheScreenReopensOnIt) {
  std::filesystem::create_directories(client->dataDir());
  std::filesystem::permissions(client->dataDir(), std::filesystem::perms::owner_all);
  files::writeAtomic(client->dataDir() / "window.json", R"({"width":1000,"height":700,"x":30000,"y":-30000})", 0600);
  client->start();
  auto box = settled();
  EXPECT_TRUE(inside(box, screen())) << box.x << "," << box.y << " " << box.width << "x" << box.height;
  EXPECT_GT(box.width, 1000);
  EXPECT_LT(box.width, 1040);
}

}  // namespace

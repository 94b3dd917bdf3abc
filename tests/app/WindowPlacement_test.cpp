// Where the main window opens: the saved size and place fitted to the monitors there are now.
#include "app/rules/WindowPlacement.h"

#include <gtest/gtest.h>

#include "store/Store.h"

namespace {

using shell::Area;
using shell::FrameExtents;
using shell::placeWindow;
using Point = WindowState::Point;

// A saved state with the given size; nullopt for the position means that the window was never
// placed.
WindowState savedAt(int width, int height, std::optional<Point> position) {
  WindowState state;
  state.width = width;
  state.height = height;
  state.position = position;
  return state;
}

TEST(WindowPlacement, FitsTheSavedWindowIntoAWorkArea) {
  // Work areas share one coordinate space: `right` starts at x 1920, where `full` ends.
  // `panelBelow` loses 40 pixels of height to a panel.
  const Area full{0, 0, 1920, 1080};
  const Area panelBelow{0, 0, 1920, 1040};
  const Area right{1920, 0, 1280, 1024};
  // GDK_SCALE=2 on a 1920×1080 screen: the work area in logical pixels.
  const Area halved{0, 0, 960, 540};
  // Borders of 1 pixel and a title bar of 22: the frame adds 2 to the width and 23 to the height.
  const FrameExtents openbox{1, 1, 22, 1};
  struct Case {
    const char* name;
    WindowState saved;
    std::vector<Area> areas;
    FrameExtents frame;
    int width, height, minWidth, minHeight;
    std::optional<Point> position;
  };
  // Sizes exclude the frame, while positions are the frame's outer corner. Centring 1280 by 820
  // with a frame gives x (1920 - 1282) / 2 = 319 and y (1080 - 843) / 2 = 118, rounded down.
  // Moving in from the bottom right gives 1920 - 1002 = 918 and 1040 - 723 = 317. A window over
  // two monitors goes to the one that holds more of it: at x 1800, 120 columns lie on the first
  // and 880 on the second. At scale 2 only 540 - 23 = 517 rows remain, so the minimum height drops
  // from 600 to 517; otherwise the window could not fit.
  const std::vector<Case> cases = {
      {"never placed: centred", savedAt(1280, 820, std::nullopt), {full}, {}, 1280, 820, 900, 600, Point{320, 130}},
      {"never placed, framed: centred with the frame", savedAt(1280, 820, std::nullopt), {full}, openbox, 1280, 820,
       900, 600, Point{319, 118}},
      {"fits where it was", savedAt(1000, 700, Point{100, 50}), {full}, {}, 1000, 700, 900, 600, Point{100, 50}},
      {"too big: shrunk to the work area", savedAt(3000, 2000, Point{0, 0}), {panelBelow}, openbox, 1918, 1017, 900,
       600, Point{0, 0}},
      {"hanging over the bottom right: moved in", savedAt(1000, 700, Point{1500, 900}), {panelBelow}, openbox, 1000,
       700, 900, 600, Point{918, 317}},
      {"above and left of the screen: moved in", savedAt(1000, 700, Point{-400, -300}), {full}, {}, 1000, 700, 900,
       600, Point{0, 0}},
      {"far off-screen: onto the first monitor", savedAt(1000, 700, Point{30000, 30000}), {full, right}, {}, 1000,
       700, 900, 600, Point{920, 380}},
      {"on the second monitor: stays there", savedAt(1000, 700, Point{2000, 100}), {full, right}, {}, 1000, 700, 900,
       600, Point{2000, 100}},
      {"mostly on the second monitor: fitted into it", savedAt(1000, 700, Point{1800, 500}), {full, right}, {}, 1000,
       700, 900, 600, Point{1920, 324}},
      {"its monitor gone: on the one left", savedAt(1000, 700, Point{2000, 100}), {full}, {}, 1000, 700, 900, 600,
       Point{920, 100}},
      {"too large for the second monitor", savedAt(1900, 1060, Point{1930, 10}), {full, right}, {}, 1280, 1024, 900,
       600, Point{1920, 0}},
      {"scale 2: the default size fits, the minimum gives way", savedAt(1280, 820, std::nullopt), {halved}, openbox,
       958, 517, 900, 517, Point{0, 0}},
      {"scale 2: a saved place kept inside", savedAt(900, 600, Point{40, 30}), {halved}, {}, 900, 540, 900, 540,
       Point{40, 0}},
  };
  for (const auto& c : cases) {
    auto placed = placeWindow(c.saved, c.areas, c.frame);
    EXPECT_EQ(placed.width, c.width) << c.name;
    EXPECT_EQ(placed.height, c.height) << c.name;
    EXPECT_EQ(placed.minWidth, c.minWidth) << c.name;
    EXPECT_EQ(placed.minHeight, c.minHeight) << c.name;
    EXPECT_EQ(placed.position, c.position) << c.name;
  }
}

TEST(WindowPlacement, WithoutAMonitorTheSavedSizeStandsAndNothingIsPlaced) {
  // With no areas there is nothing to fit into: size and minimum stay as they were, and the saved
  // place is dropped instead of being used unchecked.
  auto placed = placeWindow(savedAt(1000, 700, Point{10, 10}), {});
  EXPECT_EQ(placed.width, 1000);
  EXPECT_EQ(placed.height, 700);
  EXPECT_EQ(placed.minWidth, WindowState::kMinWidth);
  EXPECT_FALSE(placed.position);
}

TEST(WindowStateFile, KeepsThePlaceAndReadsOlderAndBrokenFiles) {
  WindowState s;
  s.width = 1000;
  s.height = 700;
  // A negative x is a valid place, on a monitor to the left of the origin, so saving and loading
  // must not clamp it to zero.
  s.position = Point{-1200, 40};
  s.save(store::current());
  auto back = WindowState::load(store::current());
  // The extra parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(back.position, (Point{-1200, 40}));
  EXPECT_EQ(back.width, 1000);

  struct Case {
    const char* text;
    int width, height;
    std::optional<Point> position;
  };
  // A place needs both x and y as integers; one missing, a text or 1.5 drops the place but keeps
  // the rest. Numbers out of range are clamped to 32767 either way. JSON cut short is lost as a
  // whole, so the width 1100 before the break is not used and the default 1280 stands.
  for (const Case& c : std::vector<Case>{
           {"{\"width\": 1100, \"height\": 700, \"maximized\": false}", 1100, 700, std::nullopt},
           {"{\"width\": 1100, \"height\": 700, \"x\": 5, \"y\": 6}", 1100, 700, Point{5, 6}},
           {"{\"x\": 5}", 1280, 820, std::nullopt},
           {"{\"x\": \"left\", \"y\": 6}", 1280, 820, std::nullopt},
           {"{\"x\": 1.5, \"y\": 6}", 1280, 820, std::nullopt},
           {"{\"x\": 99999999999, \"y\": -99999999999}", 1280, 820, Point{32767, -32767}},
           {"{\"width\": 1100, \"x\": 5, \"y\"", 1280, 820, std::nullopt},
           {"\x01\xff{", 1280, 820, std::nullopt},
       }) {
    auto state = WindowState::parse(c.text);
    EXPECT_EQ(state.width, c.width) << c.text;
    EXPECT_EQ(state.height, c.height) << c.text;
    EXPECT_EQ(state.position, c.position) << c.text;
  }
  // What is written without a place reads back without one.
  WindowState none;
  EXPECT_FALSE(WindowState::parse(none.format()).position);
  // Removes the file written above, so that a later test on the same store does not start from it.
  store::remove("window.json");
}

}  // namespace

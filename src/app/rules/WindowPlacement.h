#pragma once
#include <optional>
#include <vector>

#include "app/rules/WindowState.h"

// Where the main window opens and how large, so that it is whole on a monitor the desktop has
// now: the saved size and place fitted into a monitor's work area. All values are logical
// pixels, as the toolkit and the saved state count them.
namespace shell {

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

// What the window manager draws around the window (title bar, borders).
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

struct WindowPlacement {
  int width = WindowState::kDefaultWidth, height = WindowState::kDefaultHeight;
  // The smallest size the operator can make the window: the usual minimum, less on a work
  // area too small for it.
  int minWidth = WindowState::kMinWidth, minHeight = WindowState::kMinHeight;
  // The frame's top-left corner; none when there is no monitor to place on.
  std::optional<WindowState::Point> position;
  bool operator==(const WindowPlacement&) const = default;
};

// `areas` are the monitors' work areas, the primary first. The window goes on the monitor
// that shows most of it where it was saved, else (never placed, or that monitor is gone) on
// the first one, centred when it was never placed; it is shrunk to that work area and moved
// inside it.
WindowPlacement placeWindow(const WindowState& saved, const std::vector<Area>& areas, FrameExtents frame = {});

}  // namespace shell

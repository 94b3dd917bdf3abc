#include "app/rules/WindowPlacement.h"

#include <algorithm>

namespace shell {

namespace {

long long overlap(const Area& a, const Area& b) {
  long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// `start` moved so that [start, start + size) lies in [low, low + room); the low edge wins
// when it cannot.
int fit(int start, int size, int low, int room) { return std::max(low, std::min(start, low + room - size)); }

}  // namespace

WindowPlacement placeWindow(const WindowState& saved, const std::vector<Area>& areas, FrameExtents frame) {
  WindowPlacement out;
  out.width = saved.width;
  out.height = saved.height;
  if (areas.empty()) return out;

  const int frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
  const Area* area = &areas.front();
  if (saved.position) {
    Area was{saved.position->x, saved.position->y, saved.width + frameWidth, saved.height + frameHeight};
    long long best = 0;
    for (const auto& candidate : areas)
      if (long long shown = overlap(was, candidate); shown > best) {
        best = shown;
        area = &candidate;
      }
  }

  // The window with its frame fits the work area; the minimum gives way to the screen, since a
  // window larger than the screen cannot be worked at all.
  const int roomWidth = std::max(1, area->width - frameWidth), roomHeight = std::max(1, area->height - frameHeight);
  out.minWidth = std::min(WindowState::kMinWidth, roomWidth);
  out.minHeight = std::min(WindowState::kMinHeight, roomHeight);
  out.width = std::clamp(saved.width, out.minWidth, roomWidth);
  out.height = std::clamp(saved.height, out.minHeight, roomHeight);

  const int outerWidth = out.width + frameWidth, outerHeight = out.height + frameHeight;
  if (saved.position)
    out.position = WindowState::Point{fit(saved.position->x, outerWidth, area->x, area->width),
                                      fit(saved.position->y, outerHeight, area->y, area->height)};
  else
    out.position = WindowState::Point{area->x + (area->width - outerWidth) / 2, area->y + (area->height - outerHeight) / 2};
  return out;
}

}  // namespace shell

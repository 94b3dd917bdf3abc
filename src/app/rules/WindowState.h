#pragma once
#include <optional>
#include <string>

namespace store {
class Store;
}

// The main window's size, maximised state and, where the window system tells it, its place,
// kept between runs in a small file of the data folder. Sizes and places are logical pixels.
struct WindowState {
  static constexpr int kDefaultWidth = 1280, kDefaultHeight = 820;
  static constexpr int kMinWidth = 900, kMinHeight = 600;

  // The top-left corner of the window with its frame, in the screen's coordinates.
  struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
  };

  int width = kDefaultWidth;
  int height = kDefaultHeight;
  bool maximized = false;
  std::optional<Point> position;  // none on Wayland and in files of older versions

  // A missing or broken file gives the defaults; sizes and places are kept within sane bounds.
  static WindowState load(store::Store& store);
  void save(store::Store& store) const;

  static WindowState parse(const std::string& text);
  std::string format() const;
};

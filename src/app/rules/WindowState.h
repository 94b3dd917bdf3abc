#pragma once
#include <string>

// The main window's size and maximised state, kept between runs in a small file of the data
// folder. The desktop places the window itself.
struct WindowState {
  static constexpr int kDefaultWidth = 1280, kDefaultHeight = 820;
  static constexpr int kMinWidth = 900, kMinHeight = 600;

  int width = kDefaultWidth;
  int height = kDefaultHeight;
  bool maximized = false;

  // A missing or broken file gives the defaults; sizes are kept within sane bounds.
  static WindowState load();
  void save() const;

  static WindowState parse(const std::string& text);
  std::string format() const;
};

#pragma once
// What an X server shows of the windows: their place, states and stacking, read with the
// standard X tools as a person would (xdotool, xprop, xwininfo).
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"

namespace e2e {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};

class XScreen {
 public:
  // `env` names the display (DISPLAY, XAUTHORITY); empty: the one the tests run in.
  explicit XScreen(std::map<std::string, std::string> env = {}) : env_(std::move(env)) {}

  ProcessResult run(const std::vector<std::string>& argv) const { return runProcess(argv, env_, ProcessErrors::discarded); }
  // The mapped windows of a process titled `title`, as decimal ids. Both must match (xdotool's
  // default is either): mutter 44 and later draw X frames in a client of their own, and its
  // frame windows carry the title of the window inside.
  std::vector<unsigned long> windows(pid_t pid, const std::string& title = "^Quorix$") const {
    return ids(run({"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name",
                    title}).out);
  }
  // The windows titled `title` that the window manager manages: not the frames around them.
  std::vector<unsigned long> windowsNamed(const std::string& title) const {
    const auto managed = hexIds(run({"/usr/bin/xprop", "-root", "_NET_CLIENT_LIST"}).out);
    std::vector<unsigned long> out;
    for (auto window : ids(run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", title}).out))
      if (std::find(managed.begin(), managed.end(), window) != managed.end()) out.push_back(window);
    return out;
  }
  std::string property(unsigned long window, const std::string& name) const {
    return run({"/usr/bin/xprop", "-id", std::to_string(window), name}).out;
  }
  // The window's place on the screen, in device pixels.
  Box geometry(unsigned long window) const {
    Box box;
    std::istringstream lines(run({"/usr/bin/xwininfo", "-id", std::to_string(window)}).out);
    for (std::string line; std::getline(lines, line);) {
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = line.substr(0, colon);
      const int value = std::atoi(line.c_str() + colon + 1);
      if (key.find("Absolute upper-left X") != std::string::npos) box.x = value;
      if (key.find("Absolute upper-left Y") != std::string::npos) box.y = value;
      if (key.find("  Width") == 0) box.width = value;
      if (key.find("  Height") == 0) box.height = value;
    }
    return box;
  }
  Box screen() const {
    Box box;
    std::istringstream words(run({"/usr/bin/xdotool", "getdisplaygeometry"}).out);
    words >> box.width >> box.height;
    return box;
  }
  // The window manager's stacking order of its managed windows, bottom first.
  std::vector<unsigned long> stacking() const {
    return hexIds(run({"/usr/bin/xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).out);
  }
  // Where a window is in the stacking order (higher is nearer the top); -1 when it is not managed.
  int level(unsigned long window) const {
    auto order = stacking();
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == window) return static_cast<int>(i);
    return -1;
  }
  unsigned long activeWindow() const {
    auto found = ids(run({"/usr/bin/xdotool", "getactivewindow"}).out);
    return found.empty() ? 0 : found.front();
  }
  void activate(unsigned long window) const {
    run({"/usr/bin/xdotool", "windowactivate", "--sync", std::to_string(window)});
  }

 private:
  // The windows of an xprop list, written in hexadecimal.
  static std::vector<unsigned long> hexIds(const std::string& text) {
    std::vector<unsigned long> out;
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
      out.push_back(std::stoul(text.substr(at), nullptr, 16));
    return out;
  }
  static std::vector<unsigned long> ids(const std::string& text) {
    std::vector<unsigned long> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) out.push_back(std::stoul(line));
    return out;
  }
  std::map<std::string, std::string> env_;
};

}  // namespace e2e

#pragma once
#include <string>
#include <vector>

// Which of the desktop's own settings programs to start, in order (DesktopSettingsLauncher.h starts them).
namespace desktopsettings {

struct Program {
  std::string desktopId;             // tried first, when installed
  std::vector<std::string> command;  // else this, when its program is on the PATH
  bool operator==(const Program&) const = default;
};

// GNOME's, KDE Plasma's and Xfce's, the running desktop's (XDG_CURRENT_DESKTOP) first.
std::vector<Program> notificationSettings(const std::string& currentDesktop);
std::vector<Program> autostartSettings(const std::string& currentDesktop);

// XDG_CURRENT_DESKTOP, or empty.
std::string currentDesktop();

}  // namespace desktopsettings

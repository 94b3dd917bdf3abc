#pragma once
#include <string>
#include <vector>

// The desktop's own settings programs, started through GIO: never a shell, and nothing at all
// when none of them is installed.
namespace desktopsettings {

struct Program {
  std::string desktopId;             // tried first, when installed
  std::vector<std::string> command;  // else this, when its program is on the PATH
  bool operator==(const Program&) const = default;
};

// GNOME's, KDE Plasma's and Xfce's, the running desktop's (XDG_CURRENT_DESKTOP) first.
std::vector<Program> notificationSettings(const std::string& currentDesktop);
std::vector<Program> autostartSettings(const std::string& currentDesktop);

// Starts the first of them that is installed. False when none is, or it would not start.
bool launchFirst(const std::vector<Program>& programs);

// XDG_CURRENT_DESKTOP, or empty.
std::string currentDesktop();

}  // namespace desktopsettings

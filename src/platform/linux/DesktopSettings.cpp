/*
 * Turns the value of XDG_CURRENT_DESKTOP into ordered lists of programs that can open the
 * notification or autostart settings. Each public list function hands its three per-desktop lists
 * to a shared helper, which joins them with the running desktop's entries first. The other
 * desktops' entries stay in as fallbacks, and nothing is started here.
 */
#include "platform/linux/DesktopSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace desktopsettings {

namespace {

enum class Desktop { gnome, kde, xfce };

// Case-insensitive: XDG_CURRENT_DESKTOP is a colon-separated list such as "ubuntu:GNOME".
bool names(const std::string& list, const std::string& desktop) {
  // Only the list is lowered, so `desktop` must be passed in lower case.
  std::string lower = list;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t start = 0;
  while (start <= lower.size()) {
    size_t colon = lower.find(':', start);
    if (colon == std::string::npos) colon = lower.size();
    // Whole entries are compared: "ubuntu:GNOME" is tried as "ubuntu", then "gnome", and a mere
    // part of an entry does not match.
    if (lower.compare(start, colon - start, desktop) == 0) return true;
    start = colon + 1;
  }
  return false;
}

std::vector<Desktop> order(const std::string& currentDesktop) {
  std::vector<Desktop> all{Desktop::gnome, Desktop::kde, Desktop::xfce};
  // KDE is tested before Xfce, and GNOME stands in for an empty or unknown value.
  auto first = names(currentDesktop, "kde") ? Desktop::kde : names(currentDesktop, "xfce") ? Desktop::xfce : Desktop::gnome;
  // Stable, so the rest keep their order: for Xfce the result is xfce, gnome, kde.
  std::stable_partition(all.begin(), all.end(), [first](Desktop d) { return d == first; });
  return all;
}

std::vector<Program> kdeModule(const std::string& module) {
  // The kcmshell entries have no desktop id, which leaves only their command to try.
  return {{module + ".desktop", {"systemsettings", module}},
          {"", {"kcmshell6", module}},
          {"", {"kcmshell5", module}}};
}

// Each desktop's programs, the running desktop's first.
std::vector<Program> inOrder(const std::string& currentDesktop, const std::vector<Program>& gnome,
                             const std::vector<Program>& kde, const std::vector<Program>& xfce) {
  std::vector<Program> out;
  for (Desktop d : order(currentDesktop)) {
    const auto& some = d == Desktop::gnome ? gnome : d == Desktop::kde ? kde : xfce;
    out.insert(out.end(), some.begin(), some.end());
  }
  return out;
}

}  // namespace

std::vector<Program> notificationSettings(const std::string& currentDesktop) {
  return inOrder(currentDesktop, {{"gnome-notifications-panel.desktop", {"gnome-control-center", "notifications"}}},
                 kdeModule("kcm_notifications"), {{"xfce4-notifyd-config.desktop", {"xfce4-notifyd-config"}}});
}

std::vector<Program> autostartSettings(const std::string& currentDesktop) {
  return inOrder(currentDesktop,
                 {{"gnome-session-properties.desktop", {"gnome-session-properties"}},
                  {"org.gnome.tweaks.desktop", {"gnome-tweaks"}}},
                 kdeModule("kcm_autostart"), {{"xfce-session-settings.desktop", {"xfce4-session-settings"}}});
}

std::string currentDesktop() {
  const char* value = std::getenv("XDG_CURRENT_DESKTOP");
  // getenv gives null for an unset variable, and a std::string must not be built from null.
  return value ? value : "";
}

}  // namespace desktopsettings

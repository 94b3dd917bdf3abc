// Which settings programs open, the running desktop's first.
#include <gtest/gtest.h>

#include "platform/linux/DesktopSettings.h"

namespace {

using desktopsettings::Program;

// Checks the order in which programs are offered for the notification and autostart settings,
// depending on the name of the running desktop. Each list of programs is flattened into plain
// strings, so that a whole order can be compared at once; a program without a desktop id goes by
// the first word of its command. The table expects the same programs for each desktop name, with
// just their order changed.
std::vector<std::string> ids(const std::vector<Program>& programs) {
  std::vector<std::string> out;
  // With neither an id nor a command, at(0) throws and the test fails instead of reading past the
  // end.
  for (const auto& p : programs) out.push_back(p.desktopId.empty() ? p.command.at(0) : p.desktopId);
  return out;
}

TEST(DesktopSettings, TheRunningDesktopComesFirst) {
  struct Case {
    const char* desktop;
    std::vector<std::string> notifications, autostart;
  };
  const std::vector<std::string> kdeN{"kcm_notifications.desktop", "kcmshell6", "kcmshell5"};
  const std::vector<std::string> kdeA{"kcm_autostart.desktop", "kcmshell6", "kcmshell5"};
  // The KDE entries move as a block of three. An empty name and "ubuntu:GNOME" expect the order of
  // "GNOME", and lower-case "kde" expects that of "KDE".
  const Case cases[] = {
      {"GNOME",
       {"gnome-notifications-panel.desktop", kdeN[0], kdeN[1], kdeN[2], "xfce4-notifyd-config.desktop"},
       {"gnome-session-properties.desktop", "org.gnome.tweaks.desktop", kdeA[0], kdeA[1], kdeA[2],
        "xfce-session-settings.desktop"}},
      {"",
       {"gnome-notifications-panel.desktop", kdeN[0], kdeN[1], kdeN[2], "xfce4-notifyd-config.desktop"},
       {"gnome-session-properties.desktop", "org.gnome.tweaks.desktop", kdeA[0], kdeA[1], kdeA[2],
        "xfce-session-settings.desktop"}},
      {"KDE",
       {kdeN[0], kdeN[1], kdeN[2], "gnome-notifications-panel.desktop", "xfce4-notifyd-config.desktop"},
       {kdeA[0], kdeA[1], kdeA[2], "gnome-session-properties.desktop", "org.gnome.tweaks.desktop",
        "xfce-session-settings.desktop"}},
      {"XFCE",
       {"xfce4-notifyd-config.desktop", "gnome-notifications-panel.desktop", kdeN[0], kdeN[1], kdeN[2]},
       {"xfce-session-settings.desktop", "gnome-session-properties.desktop", "org.gnome.tweaks.desktop", kdeA[0],
        kdeA[1], kdeA[2]}},
      {"ubuntu:GNOME",
       {"gnome-notifications-panel.desktop", kdeN[0], kdeN[1], kdeN[2], "xfce4-notifyd-config.desktop"},
       {"gnome-session-properties.desktop", "org.gnome.tweaks.desktop", kdeA[0], kdeA[1], kdeA[2],
        "xfce-session-settings.desktop"}},
      {"kde",
       {kdeN[0], kdeN[1], kdeN[2], "gnome-notifications-panel.desktop", "xfce4-notifyd-config.desktop"},
       {kdeA[0], kdeA[1], kdeA[2], "gnome-session-properties.desktop", "org.gnome.tweaks.desktop",
        "xfce-session-settings.desktop"}},
  };
  // The desktop's name goes with each failure to tell the rows apart, and EXPECT lets the
  // remaining rows run.
  for (const Case& c : cases) {
    EXPECT_EQ(ids(desktopsettings::notificationSettings(c.desktop)), c.notifications) << c.desktop;
    EXPECT_EQ(ids(desktopsettings::autostartSettings(c.desktop)), c.autostart) << c.desktop;
  }
  // Each has a program to fall back on (or is one).
  for (const auto& p : desktopsettings::notificationSettings(""))
    EXPECT_FALSE(p.command.empty()) << p.desktopId;
}

}  // namespace

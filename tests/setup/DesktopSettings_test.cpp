// Which settings program opens, and that one is started through GIO when installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>

#include "platform/core/DesktopSettings.h"
#include "support/Pump.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using desktopsettings::Program;

// Reduces each program to one comparable name: its desktop id, or the first word of its command
// when it has none. at(0) throws for a program with neither, so a broken list fails the test
// instead of reading past the end.
std::vector<std::string> ids(const std::vector<Program>& programs) {
  std::vector<std::string> out;
  for (const auto& p : programs) out.push_back(p.desktopId.empty() ? p.command.at(0) : p.desktopId);
  return out;
}

// The standing order is GNOME, KDE, XFCE, and the running desktop's group moves to the front while
// the others keep their places, so XFCE gives XFCE, GNOME, KDE. A colon-separated value matches by
// its entries and case is ignored.
TEST(DesktopSettings, TheRunningDesktopComesFirst) {
  struct Case {
    const char* desktop;
    std::vector<std::string> notifications, autostart;
  };
  // The two kcmshell entries carry no desktop id and are compared by command name alone; their
  // arguments are not checked here.
  const std::vector<std::string> kdeN{"kcm_notifications.desktop", "kcmshell6", "kcmshell5"};
  const std::vector<std::string> kdeA{"kcm_autostart.desktop", "kcmshell6", "kcmshell5"};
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
  for (const Case& c : cases) {
    EXPECT_EQ(ids(desktopsettings::notificationSettings(c.desktop)), c.notifications) << c.desktop;
    EXPECT_EQ(ids(desktopsettings::autostartSettings(c.desktop)), c.autostart) << c.desktop;
  }
  // Each has a program to fall back on (or is one).
  for (const auto& p : desktopsettings::notificationSettings(""))
    EXPECT_FALSE(p.command.empty()) << p.desktopId;
}

// GIO reads the application folders once per process: one set of folders for all of these.
class LaunchTest : public testing::Test {
 protected:
  // Runs once, before the first test of the suite. The folders are filled before the variables
  // point at them, so a lookup made afterwards finds the finished entry.
  static void SetUpTestSuite() {
    // getenv gives null for an unset variable, which must not reach std::string. The value is
    // copied because the pointer may not survive the setenv calls below.
    for (const char* name : {"XDG_DATA_DIRS", "XDG_DATA_HOME", "PATH"})
      if (const char* value = getenv(name)) saved()[name] = value;
    auto data = TempHome::makeDir("apps");
    bin() = TempHome::makeDir("bin");
    markers() = TempHome::makeDir("markers");
    fs::create_directories(data / "applications");
    // The absolute Exec path keeps the launch independent of the PATH replaced below. The
    // temporary stream closes at the end of the statement, so the entry is complete before anyone
    // reads it.
    std::ofstream(data / "applications" / "gnome-notifications-panel.desktop")
        << "[Desktop Entry]\nType=Application\nName=Notifications\nExec=/usr/bin/touch "
        << (markers() / "panel").string() << "\n";
    fs::create_symlink("/usr/bin/touch", bin() / "fake-settings");
    // Only the programs and applications made here exist.
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("PATH", bin().c_str(), 1);
  }
  // Puts the saved values back for tests that run later in the same process.
  static void TearDownTestSuite() {
    for (const auto& [name, value] : saved()) setenv(name.c_str(), value.c_str(), 1);
  }
  // gtest makes a new fixture object for each test, so what the suite shares sits in function
  // statics, built on first use and returned by reference so that the setup can assign to them.
  static std::map<std::string, std::string>& saved() {
    static std::map<std::string, std::string> values;
    return values;
  }
  static fs::path& bin() {
    static fs::path path;
    return path;
  }
  static fs::path& markers() {
    static fs::path path;
    return path;
  }
};

TEST_F(LaunchTest, NothingInstalledStartsNothing) {
  EXPECT_FALSE(desktopsettings::launchFirst(desktopsettings::autostartSettings("GNOME")));
  // The last entry has neither id nor command and must be passed over like a missing program.
  EXPECT_FALSE(desktopsettings::launchFirst({{"missing.desktop", {"missing-program"}}, {"", {}}}));
}

TEST_F(LaunchTest, AnInstalledApplicationIsStarted) {
  // The three KDE choices come first but none is installed here, so the fourth, the GNOME panel,
  // is the one started.
  EXPECT_TRUE(desktopsettings::launchFirst(desktopsettings::notificationSettings("KDE")));
  // The program runs on its own after launchFirst returns, so its marker file may appear later and
  // has to be waited for.
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(markers() / "panel"); }, 10));
}

TEST_F(LaunchTest, AProgramOnThePathIsStartedWithItsArguments) {
  // A stand-in for a settings program: a link to touch, given the marker as its argument.
  auto marker = markers() / "program";
  // The first program fails by id and by command before the second is tried. The marker can only
  // appear if the argument reached touch.
  EXPECT_TRUE(desktopsettings::launchFirst({{"missing.desktop", {"missing-program"}},
                                            {"", {"fake-settings", marker.string()}}}));
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(marker); }, 10));
}

}  // namespace

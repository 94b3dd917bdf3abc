// A settings program is started through GIO when installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>

#include "platform/linux/DesktopSettings.h"
#include "platform/linux/DesktopSettingsLauncher.h"
#include "support/Pump.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// GIO reads the application folders once per process: one set of folders for all of these.
class LaunchTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* name : {"XDG_DATA_DIRS", "XDG_DATA_HOME", "PATH"})
      if (const char* value = getenv(name)) saved()[name] = value;
    auto data = TempHome::makeDir("apps");
    bin() = TempHome::makeDir("bin");
    markers() = TempHome::makeDir("markers");
    fs::create_directories(data / "applications");
    std::ofstream(data / "applications" / "gnome-notifications-panel.desktop")
        << "[Desktop Entry]\nType=Application\nName=Notifications\nExec=/usr/bin/touch "
        << (markers() / "panel").string() << "\n";
    fs::create_symlink("/usr/bin/touch", bin() / "fake-settings");
    // Only the programs and applications made here exist.
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("PATH", bin().c_str(), 1);
  }
  static void TearDownTestSuite() {
    for (const auto& [name, value] : saved()) setenv(name.c_str(), value.c_str(), 1);
  }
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
  EXPECT_FALSE(desktopsettings::launchFirst({{"missing.desktop", {"missing-program"}}, {"", {}}}));
}

TEST_F(LaunchTest, AnInstalledApplicationIsStarted) {
  EXPECT_TRUE(desktopsettings::launchFirst(desktopsettings::notificationSettings("KDE")));
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(markers() / "panel"); }, 10));
}

TEST_F(LaunchTest, AProgramOnThePathIsStartedWithItsArguments) {
  // A stand-in for a settings program: a link to touch, given the marker as its argument.
  auto marker = markers() / "program";
  EXPECT_TRUE(desktopsettings::launchFirst({{"missing.desktop", {"missing-program"}},
                                            {"", {"fake-settings", marker.string()}}}));
  EXPECT_TRUE(pumpUntil([&] { return fs::exists(marker); }, 10));
}

}  // namespace

#include "app/rules/DesktopIdentity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Docks group the window under the launcher whose StartupWMClass is the window's class.
TEST(DesktopIdentity, TheLauncherNamesTheWindowsClass) {
  std::ifstream in(std::filesystem::path(QUORIX_SOURCE_DIR) / "data/app.desktop.in");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  std::string s = text.str();
  ASSERT_TRUE(std::regex_search(s, m, std::regex("\nStartupWMClass=([^\n]*)\n")));
  EXPECT_EQ(m[1].str(), shell::kWindowClass);
}

}  // namespace

// The files that install the client as a desktop application pass the desktop's validators.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BuildConfig.h"
#include "support/Process.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// The template as CMake's configure_file makes it, with this build's settings.
fs::path configured(const std::string& templateName, const std::string& name) {
  std::ifstream in(fs::path(QUORIX_SOURCE_DIR) / "data" / templateName);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const std::pair<std::string, std::string> values[] = {
      {"@QUORIX_BUNDLE_ID@", buildconfig::kBundleId},
      {"@QUORIX_BASE_URL@", buildconfig::kBaseUrl},
      {"@QUORIX_METAINFO_RELEASES@",
       std::string("  <releases>\n    <release version=\"") + buildconfig::kVersion +
           "\" date=\"2025-01-01\"/>\n  </releases>\n"},
  };
  for (const auto& [token, value] : values)
    for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + value.size()))
      s.replace(at, token.size(), value);
  EXPECT_EQ(s.find('@'), std::string::npos) << templateName;
  auto path = TempHome::makeDir("data") / name;
  std::ofstream(path) << s;
  return path;
}

TEST(DesktopFiles, TheLauncherEntryIsValid) {
  auto entry = configured("app.desktop.in", std::string(buildconfig::kBundleId) + ".desktop");
  ASSERT_TRUE(fs::exists("/usr/bin/desktop-file-validate")) << "scripts/install-deps.sh installs desktop-file-utils";
  auto result = runProcess({"/usr/bin/desktop-file-validate", entry.string()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(result.out, "");
}

TEST(DesktopFiles, TheAppStreamMetadataIsValid) {
  auto metainfo = configured("app.metainfo.xml.in", std::string(buildconfig::kBundleId) + ".metainfo.xml");
  ASSERT_TRUE(fs::exists("/usr/bin/appstreamcli")) << "scripts/install-deps.sh installs appstream";
  auto result = runProcess({"/usr/bin/appstreamcli", "validate", "--no-net", "--no-color", metainfo.string()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
}

}  // namespace

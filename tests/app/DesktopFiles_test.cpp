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

// A file as this build made it for installing.
fs::path built(const std::string& name) { return fs::path(QUORIX_BINARY_DIR) / "data" / name; }

// The output must be empty as well as the status 0, so a validator message that does not change
// the exit status still fails the test.
TEST(DesktopFiles, TheLauncherEntryIsValid) {
  auto entry = built(std::string(buildconfig::kBundleId) + ".desktop");
  ASSERT_TRUE(fs::exists(entry)) << entry;
  // A missing validator fails the test instead of skipping it, and the message says how to get the
  // tool.
  ASSERT_TRUE(fs::exists("/usr/bin/desktop-file-validate")) << "scripts/install-deps.sh installs desktop-file-utils";
  auto result = runProcess({"/usr/bin/desktop-file-validate", entry.string()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(result.out, "");
}

TEST(DesktopFiles, TheAppStreamMetadataIsValid) {
  auto metainfo = built(std::string(buildconfig::kBundleId) + ".metainfo.xml");
  ASSERT_TRUE(fs::exists(metainfo)) << metainfo;
  ASSERT_TRUE(fs::exists("/usr/bin/appstreamcli")) << "scripts/install-deps.sh installs appstream";
  // --no-net keeps the check off the network, so the result does not depend on a connection. Here
  // only the exit status decides; the output is printed to explain a failure.
  auto result = runProcess({"/usr/bin/appstreamcli", "validate", "--no-net", "--no-color", metainfo.string()});
  EXPECT_EQ(result.exitCode, 0) << result.out;
}

TEST(DesktopFiles, TheMetainfoCarriesScreenshotsAndTheNotesOfThisVersion) {
  std::ifstream in(built(std::string(buildconfig::kBundleId) + ".metainfo.xml"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  EXPECT_NE(s.find("<screenshot type=\"default\">"), std::string::npos);
  // The closing quote is part of the search, so version 1.4.2 does not match a release 1.4.20.
  auto release = s.find(std::string("<release version=\"") + buildconfig::kVersion + "\"");
  ASSERT_NE(release, std::string::npos) << s;
  // Searching from the release's position leaves out list items earlier in the file, such as those
  // of a description.
  EXPECT_NE(s.find("<li>", release), std::string::npos) << s;
}

TEST(DesktopFiles, TheIconsAreRenderedInEverySize) {
  // Pairs of pixel size and file name suffix; the plain icon has an empty suffix.
  std::vector<std::pair<int, std::string>> icons;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) icons.emplace_back(size, "");
  // The status icon's while visitors wait, at the sizes panels draw.
  for (int size : {16, 22, 24, 32, 48}) icons.emplace_back(size, "-attention");
  for (const auto& [size, look] : icons) {
    auto side = std::to_string(size);
    auto png = built("icons/" + side + "x" + side + "/" + buildconfig::kBundleId + look + ".png");
    std::ifstream in(png, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each of width and height. A shorter file fails the read.
    std::string head(24, '\0');
    ASSERT_TRUE(in.read(head.data(), head.size())) << png;
    EXPECT_EQ(head.substr(1, 3), "PNG") << png;
    // The IHDR chunk: width and height, big-endian.
    auto number = [&](size_t at) {
      // The cast to uint8_t comes first because char may be signed, and a byte of 0x80 or more
      // would otherwise spread its sign over the higher bits. Bytes 00 00 02 00 give 2 << 8 = 512.
      return (unsigned(uint8_t(head[at])) << 24) | (unsigned(uint8_t(head[at + 1])) << 16) |
             (unsigned(uint8_t(head[at + 2])) << 8) | unsigned(uint8_t(head[at + 3]));
    };
    EXPECT_EQ(number(16), unsigned(size)) << png;
    EXPECT_EQ(number(20), unsigned(size)) << png;
  }
}

TEST(DesktopFiles, TheClientAnswersVersionWithoutADisplay) {
  // Both display variables are emptied, so the real client has to answer before it needs a window
  // system.
  auto result = runProcess({QUORIX_CLIENT_BIN, "--version"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, std::string("Quorix ") + buildconfig::kVersion + " · сборка " + buildconfig::kBuild + "\n");
  EXPECT_EQ(runProcess({QUORIX_CLIENT_BIN, "--no-such-option"}).exitCode, 2);
}

}  // namespace

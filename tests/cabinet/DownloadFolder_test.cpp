/*
 * Checks how a stored JSON setting turns into a download folder, against real entries in a
 * temporary directory. An absent or null setting means no choice was made and is not broken, an
 * absolute path to an existing directory is returned, and whatever else the table holds gives no
 * folder and sets the broken flag.
 */
#include "cabinet/rules/DownloadFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "support/TempHome.h"

namespace {

TEST(DownloadFolderTest, AChosenFolderOrNone) {
  const auto root = TempHome::makeDir("download-folder");
  const auto chosen = root / "Счета";
  std::filesystem::create_directories(chosen);
  const auto file = root / "file.txt";
  { std::ofstream(file) << "x"; }
  struct Case {
    const char* name;
    std::optional<nlohmann::json> stored;
    std::optional<std::filesystem::path> folder;
    bool broken;
  };
  const std::vector<Case> cases{
      {"absent", std::nullopt, std::nullopt, false},
      {"null", nlohmann::json(nullptr), std::nullopt, false},
      {"a folder", nlohmann::json(chosen.string()), chosen, false},
      {"a folder with a trailing slash", nlohmann::json(chosen.string() + "/"), chosen / "", false},
      {"relative", nlohmann::json("Счета"), std::nullopt, true},
      {"gone", nlohmann::json((root / "gone").string()), std::nullopt, true},
      {"a file", nlohmann::json(file.string()), std::nullopt, true},
      {"a number", nlohmann::json(3), std::nullopt, true},
      {"empty", nlohmann::json(""), std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of what is expected, so the row passes only if the call writes the
    // flag itself, for false as well as for true.
    bool broken = !c.broken;
    EXPECT_EQ(cabinet::chosenDownloadFolder(c.stored, broken), c.folder);
    EXPECT_EQ(broken, c.broken);
  }
}

}  // namespace

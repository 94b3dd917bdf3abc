// Download names, the quarantine value and the marks on disk.
#include "cabinet/rules/DownloadName.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "platform/core/FileAttributes.h"
#include "platform/core/UserDirs.h"
#include "support/TempHome.h"
#include "support/CaseName.h"

namespace {

using cabinet::uniqueDestination;
namespace fs = std::filesystem;

struct DownloadNameLastCase {
  std::string suggested, name;
};
const DownloadNameLastCase kDownloadNameLastCases[] = {
    {"report.pdf", "report.pdf"},
    {"", "quorix"},
    {".", "quorix"},
    {"..", "quorix"},
    {"../../.bashrc", ".bashrc"},
    {"/etc/passwd", "passwd"},
    {"a/b/", "quorix"},
    {"..\\..\\win.ini", "win.ini"},
    {"dir/..", "quorix"},
    {std::string("a\0b.txt", 7), "ab.txt"},
    {"tab\there\n.txt", "tabhere.txt"},
    {"\x01\x02", "quorix"},
    {"...", "..."},
    {"отчёт за май.pdf", "отчёт за май.pdf"},
};

class DownloadNameLast : public testing::TestWithParam<DownloadNameLastCase> {};

TEST_P(DownloadNameLast, OnlyTheLastComponentOfTheSuggestedName) {
  const DownloadNameLastCase& c = GetParam();
  EXPECT_EQ(cabinet::downloadName(c.suggested), c.name) << c.suggested;
}

INSTANTIATE_TEST_SUITE_P(DownloadNameTest, DownloadNameLast, testing::ValuesIn(kDownloadNameLastCases),
                         caseNames<DownloadNameLastCase>([](const DownloadNameLastCase& c) {
                           return c.suggested;
                         }));

// The limit counts bytes, not characters, and includes the extension: 5000 letters with ".pdf"
// keep max - 4 letters. The Cyrillic name takes 400 bytes at two per letter, so a cut at an
// arbitrary byte could leave half a letter.
TEST(DownloadNameTest, LongNamesAreCutBetweenCharactersKeepingTheExtension) {
  const size_t max = cabinet::kMaxDownloadName;
  EXPECT_EQ(cabinet::downloadName(std::string(max, 'a')), std::string(max, 'a'));
  EXPECT_EQ(cabinet::downloadName(std::string(5000, 'a') + ".pdf"), std::string(max - 4, 'a') + ".pdf");
  EXPECT_EQ(cabinet::downloadName(std::string(300, 'a')), std::string(max, 'a'));
  std::string cyrillic;
  for (int i = 0; i < 200; ++i) cyrillic += "я";
  auto cut = cabinet::downloadName(cyrillic + ".txt");
  EXPECT_LE(cut.size(), max);
  EXPECT_TRUE(cut.ends_with(".txt"));
  EXPECT_EQ((cut.size() - 4) % 2, 0u);  // whole two-byte letters only
  // The byte 0x80 can only continue a character, so the cut finds no place to stop and removes the
  // whole stem. The fallback name then takes its place and the extension is kept.
  EXPECT_EQ(cabinet::downloadName(std::string(300, '\x80') + ".txt"), "quorix.txt");
  // Stray bytes of no character that the cut backs over, leaving only dots: the fuzzer's finds.
  struct Dots {
    std::string suggested, name;
  };
  // What remains here is ".." and ".", which name directories and not files. The check for such
  // names therefore has to hold after the cut as well, not only for the name as it was suggested.
  for (const Dots& c : {Dots{"..r" + std::string(80, '\xb7') + std::string(250, '\x80'), "quorix"},
                        Dots{".'" + std::string(224, '\x80'), "quorix"}}) {
    EXPECT_EQ(cabinet::downloadName(c.suggested), c.name);
    EXPECT_EQ(uniqueDestination("/d", c.suggested, [](const fs::path&) { return false; }), fs::path("/d") / c.name);
  }
  // The unique name of a long one still fits a file name with its counter.
  auto candidate = uniqueDestination("/d", std::string(400, 'b') + ".zip",
                                     [](const fs::path& p) { return p.filename().string().size() < 205; });
  EXPECT_LE(candidate.filename().string().size(), 255u);
}

struct DownloadNameFreeCase {
  std::string suggested;
  std::set<std::string> existing;
  std::string chosen;
};
// The name is cleaned first, then tried as it is, then with a counter from 2 placed before the
// last extension: "archive.tar.gz" becomes "archive.tar 2.gz". A taken "report 2.pdf" does not
// matter while "report.pdf" is free. A trailing dot starts no extension either, so "a." becomes
// "a. 2". The last row carries the counter from one digit to two.
const DownloadNameFreeCase kDownloadNameFreeCases[] = {
    {"report.pdf", {}, "report.pdf"},
    {"report.pdf", {"report.pdf"}, "report 2.pdf"},
    {"report.pdf", {"report.pdf", "report 2.pdf"}, "report 3.pdf"},
    {"report.pdf", {"report 2.pdf"}, "report.pdf"},
    {"README", {"README"}, "README 2"},
    {"README", {"README", "README 2"}, "README 3"},
    {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar 2.gz"},
    {"", {}, "quorix"},
    {"", {"quorix"}, "quorix 2"},
    {"..", {"quorix", "quorix 2"}, "quorix 3"},
    {".bashrc", {".bashrc"}, ".bashrc 2"},  // a leading dot starts no extension
    {"a.", {"a."}, "a. 2"},
    {"../a.txt", {"a.txt"}, "a 2.txt"},
    {"a.txt", {"a.txt", "a 2.txt", "a 3.txt", "a 4.txt", "a 5.txt", "a 6.txt", "a 7.txt", "a 8.txt",
                "a 9.txt", "a 10.txt"},
     "a 11.txt"},
};

class DownloadNameFree : public testing::TestWithParam<DownloadNameFreeCase> {};

TEST_P(DownloadNameFree, FirstFreeCandidate) {
  const DownloadNameFreeCase& c = GetParam();
  const fs::path folder = "/downloads";
  // Stands in for the disk, so no files are needed. It also checks that each candidate lies
  // directly in the folder, which would fail if a suggested "../" got through.
  auto taken = [&](const fs::path& p) {
    EXPECT_EQ(p.parent_path(), folder);
    return c.existing.count(p.filename().string()) > 0;
  };
  EXPECT_EQ(uniqueDestination(folder, c.suggested, taken), folder / c.chosen) << c.suggested;
}

INSTANTIATE_TEST_SUITE_P(DownloadNameTest, DownloadNameFree, testing::ValuesIn(kDownloadNameFreeCases),
                         caseNames<DownloadNameFreeCase>([](const DownloadNameFreeCase& c) {
                           return c.chosen;
                         }));

// The second field is the time in seconds as eight lowercase hex digits, padded with zeros:
// 1700000000 is 6553f100. 0xffffffff is the largest value that fits the eight digits, and a time
// before 1970 is written as zero.
TEST(DownloadNameTest, QuarantineValue) {
  struct Case {
    std::time_t now;
    const char* value;
  };
  for (const Case& c : std::vector<Case>{{0, "0081;00000000;Quorix;"},
                                         {1, "0081;00000001;Quorix;"},
                                         {0x5f5e100, "0081;05f5e100;Quorix;"},
                                         {1700000000, "0081;6553f100;Quorix;"},
                                         {0xffffffff, "0081;ffffffff;Quorix;"},
                                         {-5, "0081;00000000;Quorix;"}})
    EXPECT_EQ(cabinet::quarantineValue(c.now), c.value) << c.now;
}

// A mark set through a symbolic link would land on whatever file the link points to. Setting one
// on the link therefore has to fail, and the file outside has to remain unmarked.
TEST(DownloadNameTest, MarksStayOnTheFileNeverOnALinkTarget) {
  const fs::path dir = TempHome::makeDir("marks");
  const fs::path file = dir / "a.txt", outside = dir / "outside.txt", link = dir / "link.txt";
  std::ofstream(file) << "a";
  std::ofstream(outside) << "o";
  fs::create_symlink(outside, link);
  // This doubles as the probe for extended attributes. Once it has succeeded on a plain file in
  // the same directory, the refusal for the link further down can be put down to the link and not
  // to the filesystem.
  if (!fileattrs::set(file, "com.apple.quarantine", "0081;00000001;Quorix;")) {
    GTEST_SKIP() << "this filesystem refuses user extended attributes";
  }
  EXPECT_EQ(fileattrs::get(file, "com.apple.quarantine"), "0081;00000001;Quorix;");
  EXPECT_EQ(fileattrs::get(file, "xdg.origin.url"), std::nullopt);
  EXPECT_FALSE(fileattrs::set(link, "com.apple.quarantine", "x"));
  EXPECT_EQ(fileattrs::get(outside, "com.apple.quarantine"), std::nullopt);
}

TEST(DownloadNameTest, DownloadsFolderIsMadeWhenMissing) {
  // No user-dirs.dirs in the throw-away home: the fallback ~/Downloads.
  auto folder = userdirs::downloads();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, fs::path(getenv("HOME")) / "Downloads");
  EXPECT_TRUE(fs::is_directory(*folder));
}

TEST(DownloadNameTest, DownloadsFolderFollowsTheUserDirsFile) {
  const fs::path home = getenv("HOME");
  const fs::path config = getenv("XDG_CONFIG_HOME");
  fs::create_directories(config);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before downloads() reads it. $HOME is written literally and is for the reader of the file to
  // expand.
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n";
  auto folder = userdirs::downloads();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, home / "Загрузки");
  // Nothing here created the folder beforehand, so a configured folder is made when missing, just
  // like the fallback one.
  EXPECT_TRUE(fs::is_directory(*folder));
}

}  // namespace

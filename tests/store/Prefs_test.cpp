/*
 * Exercises PrefsDomain, which keeps typed values in one JSON file, and the functions that turn a
 * profile name into that file's path. Reads follow the file on disk, so two objects on the same
 * path see each other's writes. The typed getters convert where they can and otherwise give an
 * empty or zero default, while object() shows the raw value or its absence. A file that does not
 * parse to an object reads as empty, and its bytes are kept in a ".broken" copy beside it.
 */
#include "store/Prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <fstream>

#include "BuildConfig.h"
#include "base/Files.h"
#include "support/TempHome.h"

namespace {

// The "quorix" folder is not made here: writeRaw creates it, and the tests that begin with set()
// rely on set() to do so.
std::filesystem::path freshFile() { return TempHome::makeDir("prefs") / "quorix" / "domain.json"; }

// Goes around PrefsDomain so that a test can plant text that set() would not write. The stream is
// a temporary, closed at the end of its statement, so the file is complete before anyone reads it.
void writeRaw(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

TEST(Prefs, ProfileComesFromANonEmptyVariable) {
  // A null pointer is what getenv gives for an unset variable.
  EXPECT_EQ(prefs::profileFrom(nullptr), std::nullopt);
  EXPECT_EQ(prefs::profileFrom(""), std::nullopt);
  EXPECT_EQ(prefs::profileFrom(" work "), " work ");  // verbatim, not trimmed
  EXPECT_EQ(prefs::domainName(std::nullopt), buildconfig::kBundleId);
  EXPECT_EQ(prefs::domainName("work"), std::string(buildconfig::kBundleId) + ".work");
}

TEST(Prefs, DomainFileNeverLeavesTheConfigFolder) {
  auto folder = files::configHome() / "quorix";
  for (std::string profile : {"work", "../../etc/x", "/abs", ".", "..", "a%2Fb"}) {
    auto file = prefs::domainFile(profile);
    // Comparing the parent folder catches any separator that got through: an unescaped
    // "../../etc/x" or "/abs" would change it.
    EXPECT_EQ(file.parent_path(), folder) << profile;
  }
  // Different profiles never share a file, even when one looks like the other's encoding.
  EXPECT_NE(prefs::domainFile("a/b"), prefs::domainFile("a%2Fb"));
}

TEST(Prefs, TypedValuesRoundTripAndSurviveANewReader) {
  auto file = freshFile();
  {
    // This object is gone before the next one reads, so the values below can come only from the
    // file.
    PrefsDomain d(file);
    d.set("email", "op@example.com");
    d.set("pinFailures", 3);
    d.set("zoom", 1.25);
    d.set("touchID", false);
  }
  PrefsDomain again(file);
  EXPECT_EQ(again.string("email"), "op@example.com");
  EXPECT_EQ(again.integer("pinFailures"), 3);
  EXPECT_DOUBLE_EQ(again.real("zoom"), 1.25);
  EXPECT_FALSE(again.boolean("touchID"));
  ASSERT_TRUE(again.object("touchID"));
  // The getters convert, so only the raw value shows that false was not stored as 0, or 3 as 3.0.
  EXPECT_TRUE(again.object("touchID")->is_boolean());
  EXPECT_TRUE(again.object("pinFailures")->is_number_integer());
  EXPECT_TRUE(again.object("zoom")->is_number_float());

  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Prefs, AbsentKeysGiveDefaults) {
  PrefsDomain d(freshFile());
  EXPECT_EQ(d.object("zoom"), std::nullopt);
  EXPECT_EQ(d.string("server"), "");
  EXPECT_EQ(d.integer("pinFailures"), 0);
  EXPECT_EQ(d.real("zoom"), 0.0);
  EXPECT_FALSE(d.boolean("launchAsked"));
}

TEST(Prefs, ReadsConvertBetweenTypes) {
  auto file = freshFile();
  writeRaw(file, R"({"i": 7, "r": 2.75, "b": true, "s": "12", "t": "text", "o": {"x": 1}})");
  PrefsDomain d(file);
  // A fraction is cut off, not rounded: 2.75 gives 2, where rounding would give 3.
  EXPECT_EQ(d.integer("r"), 2);
  EXPECT_EQ(d.integer("b"), 1);
  EXPECT_EQ(d.integer("s"), 12);
  // Text that is no number and a nested object both give 0, just as an absent key does.
  EXPECT_EQ(d.integer("t"), 0);
  EXPECT_EQ(d.integer("o"), 0);
  EXPECT_DOUBLE_EQ(d.real("i"), 7.0);
  EXPECT_EQ(d.string("i"), "7");
  EXPECT_EQ(d.string("o"), "");
  EXPECT_TRUE(d.boolean("i"));
  EXPECT_FALSE(d.boolean("t"));
}

TEST(Prefs, NumbersAreWholeFiniteDecimalTexts) {
  EXPECT_EQ(prefs::numberFrom("1.5"), 1.5);
  EXPECT_EQ(prefs::numberFrom("-2"), -2.0);
  EXPECT_EQ(prefs::numberFrom("1e3"), 1000.0);
  // Trailing characters, even one space, refuse the whole text. So do infinity, NaN and 1e999,
  // which is beyond the largest double of about 1.8e308.
  for (const char* text : {"", "1 ", "1.5x", "abc", "inf", "nan", "1e999"})
    EXPECT_FALSE(prefs::numberFrom(text)) << text;
}

TEST(Prefs, ChangesOnDiskAreSeenAtTheNextRead) {
  auto file = freshFile();
  PrefsDomain d(file);
  d.set("server", "https://one.example");
  EXPECT_EQ(d.string("server"), "https://one.example");
  // Another process replaces the file (as the companion command does).
  PrefsDomain other(file);
  other.set("server", "https://two.example");
  // d has already read the first address, so a value it remembered must not outlive the
  // replacement of the file.
  EXPECT_EQ(d.string("server"), "https://two.example");
  std::filesystem::remove(file);
  // With the file gone the default comes back, not the last value seen.
  EXPECT_EQ(d.string("server"), "");
}

TEST(Prefs, BrokenFileCountsAsEmptyAndIsKeptAsideOnWrite) {
  // Four kinds of damage: JSON cut off inside a text, valid JSON that is an array and not an
  // object, bytes that are not UTF-8, and an empty file.
  for (std::string broken : {std::string("{\"server\": \"htt"), std::string("[1,2]"), std::string("\xff\xfe"),
                             std::string("")}) {
    auto file = freshFile();
    writeRaw(file, broken);
    PrefsDomain d(file);
    EXPECT_EQ(d.object("server"), std::nullopt);
    d.set("email", "a@b.c");
    PrefsDomain again(file);
    EXPECT_EQ(again.string("email"), "a@b.c");
    auto aside = files::read(std::filesystem::path(file).concat(".broken"));
    ASSERT_TRUE(aside) << broken;
    EXPECT_EQ(*aside, broken);
  }
}

// Read alone is enough: the damaged file is copied aside before anything can replace it, and
// the log says so by name and size, never with what the file holds.
TEST(Prefs, ABrokenFileIsKeptAsideWhenReadAndSaid) {
  auto file = freshFile();
  // The address contains "secret", so the check on the log below has something to find if contents
  // leak into it.
  const std::string broken = "{\"email\": \"secret@example.com\", \"server\": \"htt";
  writeRaw(file, broken);
  PrefsDomain d(file);
  // Capture must begin before the first read, because that read is what logs.
  testing::internal::CaptureStderr();
  EXPECT_EQ(d.object("server"), std::nullopt);
  EXPECT_EQ(d.string("email"), "");  // read again: said once
  std::string log = testing::internal::GetCapturedStderr();
  auto aside = files::read(std::filesystem::path(file).concat(".broken"));
  ASSERT_TRUE(aside);
  EXPECT_EQ(*aside, broken);
  EXPECT_NE(log.find(file.string()), std::string::npos) << log;
  EXPECT_NE(log.find(".broken"), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
  // One newline after two reads means one message.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(files::read(file), broken);  // the file itself waits for the next write
}

TEST(Prefs, RemoveDeletesOnlyThatKey) {
  PrefsDomain d(freshFile());
  d.set("a", 1);
  d.set("b", 2);
  d.remove("a");
  d.remove("never-there");
  EXPECT_EQ(d.object("a"), std::nullopt);
  EXPECT_EQ(d.integer("b"), 2);
}

TEST(Prefs, NoTemporaryFilesAreLeftBehind) {
  auto file = freshFile();
  PrefsDomain d(file);
  for (int i = 0; i < 20; ++i) d.set("pinFailures", i);
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(file.parent_path())) {
    (void)e;
    ++entries;
  }
  // Twenty writes must leave the preferences file alone in its folder; a single forgotten
  // temporary would make this 2.
  EXPECT_EQ(entries, 1);
}

}  // namespace

/*
 * Covers the store that keeps each named secret as a file in a per-profile folder under the data
 * home. save() replaces the whole file and read() gives back its exact bytes, or nothing when it
 * is absent. readToken() adds a UTF-8 check on top, so bytes that save() accepts may still not
 * count as a token. The tests share one folder with no fixture to clear it, so each sets up the
 * files it reads.
 */
#include "store/Store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/Files.h"
#include "store/PrefKeys.h"
#include "store/Prefs.h"

namespace {

// Gives 0 when the path cannot be examined, which matches none of the expected modes, so a missing
// file fails the check.
unsigned modeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(Store, FolderNamePerProfile) {
  EXPECT_EQ(store::dirName(std::nullopt), "Quorix");
  EXPECT_EQ(store::dirName("work"), "Quorix-work");
  EXPECT_EQ(store::dirName(".."), "Quorix-..");  // a prefix, so never a parent reference
  EXPECT_EQ(store::dirName("../x"), "Quorix-..%2Fx");
  // The percent sign is escaped as well, so a profile spelled like an escaped one still gets a
  // folder of its own.
  EXPECT_EQ(store::dirName("a%b"), "Quorix-a%25b");
}

TEST(Store, DirIsCreatedOwnerOnlyOnEveryAccess) {
  auto dir = store::dir();
  EXPECT_EQ(dir, files::dataHome() / "Quorix");
  EXPECT_EQ(modeOf(dir), 0700u);
  std::filesystem::remove_all(dir);
  store::save("token", "abc");  // recreated on demand
  EXPECT_EQ(modeOf(dir), 0700u);
  EXPECT_EQ(store::read("token"), "abc");
}

TEST(Store, SaveReplacesWholeFileWithOwnerOnlyMode) {
  store::save("pin", std::string(48, 'x'));
  // Six bytes over 48: if the old file were overwritten without being cut, its tail would show up
  // in the read.
  store::save("pin", "second");
  EXPECT_EQ(store::read("pin"), "second");
  EXPECT_EQ(modeOf(store::dir() / "pin"), 0600u);
  // Bytes are kept exactly, NULs included.
  std::string bytes("a\0b\xff", 4);
  // The length of 4 is given explicitly because a plain C string would end at the NUL after "a".
  store::save("pin", bytes);
  EXPECT_EQ(store::read("pin"), bytes);
}

// A signed-out start wipes what is there: with no PIN counter ever written it writes no
// preferences file; a counter that is there goes back to zero.
TEST(Store, AWipeWritesTheCounterOnlyWhereThereIsOne) {
  ASSERT_TRUE(store::wipe());
  // Holds only while nothing has written preferences in this home before.
  EXPECT_FALSE(std::filesystem::exists(prefs::domain().file()));
  ASSERT_TRUE(prefs::domain().set(prefs::keys::kPinFailures, 3));
  ASSERT_TRUE(store::wipe());
  // The key stays, with the number 0; a wipe does not delete it.
  EXPECT_EQ(prefs::domain().object(prefs::keys::kPinFailures), nlohmann::json(0));
}

TEST(Store, DeleteIsSilent) {
  store::remove("never-there");
  store::save("token", "t");
  store::remove("token");
  EXPECT_EQ(store::read("token"), std::nullopt);
  store::remove("token");
}

TEST(Store, TokenMustBeUtf8AndMayBeEmpty) {
  struct Case {
    std::string bytes;
    std::optional<std::string> token;
  };
  // An empty file is an empty token, not a missing one. The invalid cases are stored all the same
  // and refused only when read as a token.
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"abc.DEF-123", "abc.DEF-123"},
                                         {"токен", "токен"},
                                         {"\xff\xfe", std::nullopt},
                                         {"\xc0\xaf", std::nullopt},        // overlong "/"
                                         {"\xed\xa0\x80", std::nullopt},    // a surrogate
                                         {"ab\xe2\x82", std::nullopt}}) {  // cut short
    store::save("token", c.bytes);
    EXPECT_EQ(store::readToken(), c.token);
  }
  store::remove("token");
  EXPECT_EQ(store::readToken(), std::nullopt);
}

TEST(Store, ANameCannotEscapeTheFolder) {
  store::save("../escape", "x");
  // Taken literally, the name would land here, beside the store's folder.
  EXPECT_FALSE(std::filesystem::exists(store::dir().parent_path() / "escape"));
}

TEST(Store, AFolderInPlaceOfTheFileReadsAsAbsent) {
  // A folder now has the name that save() needs, and a file cannot replace a folder, so the later
  // save leaves the token absent.
  std::filesystem::create_directories(store::dir() / "token");
  EXPECT_EQ(store::readToken(), std::nullopt);
  store::save("token", "x");  // fails silently
  EXPECT_EQ(store::readToken(), std::nullopt);
}

}  // namespace

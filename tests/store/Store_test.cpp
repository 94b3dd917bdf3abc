#include "store/Store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/Files.h"

namespace {

unsigned modeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(Store, FolderNamePerProfile) {
  EXPECT_EQ(Store::dirName(std::nullopt), "Quorix");
  EXPECT_EQ(Store::dirName("work"), "Quorix-work");
  EXPECT_EQ(Store::dirName(".."), "Quorix-..");  // a prefix, so never a parent reference
  EXPECT_EQ(Store::dirName("../x"), "Quorix-..%2Fx");
  EXPECT_EQ(Store::dirName("a%b"), "Quorix-a%25b");
}

TEST(Store, DirIsCreatedOwnerOnlyOnEveryAccess) {
  auto dir = Store::dir();
  EXPECT_EQ(dir, files::dataHome() / "Quorix");
  EXPECT_EQ(modeOf(dir), 0700u);
  std::filesystem::remove_all(dir);
  Store::save("token", "abc");  // recreated on demand
  EXPECT_EQ(modeOf(dir), 0700u);
  EXPECT_EQ(Store::read("token"), "abc");
}

TEST(Store, SaveReplacesWholeFileWithOwnerOnlyMode) {
  Store::save("pin", std::string(48, 'x'));
  Store::save("pin", "second");
  EXPECT_EQ(Store::read("pin"), "second");
  EXPECT_EQ(modeOf(Store::dir() / "pin"), 0600u);
  // Bytes are kept exactly, NULs included.
  std::string bytes("a\0b\xff", 4);
  Store::save("pin", bytes);
  EXPECT_EQ(Store::read("pin"), bytes);
}

TEST(Store, DeleteIsSilent) {
  Store::remove("never-there");
  Store::save("token", "t");
  Store::remove("token");
  EXPECT_EQ(Store::read("token"), std::nullopt);
  Store::remove("token");
}

TEST(Store, TokenMustBeUtf8AndMayBeEmpty) {
  struct Case {
    std::string bytes;
    std::optional<std::string> token;
  };
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"abc.DEF-123", "abc.DEF-123"},
                                         {"токен", "токен"},
                                         {"\xff\xfe", std::nullopt},
                                         {"\xc0\xaf", std::nullopt},        // overlong "/"
                                         {"\xed\xa0\x80", std::nullopt},    // a surrogate
                                         {"ab\xe2\x82", std::nullopt}}) {  // cut short
    Store::save("token", c.bytes);
    EXPECT_EQ(Store::readToken(), c.token);
  }
  Store::remove("token");
  EXPECT_EQ(Store::readToken(), std::nullopt);
}

TEST(Store, ANameCannotEscapeTheFolder) {
  Store::save("../escape", "x");
  EXPECT_FALSE(std::filesystem::exists(Store::dir().parent_path() / "escape"));
}

TEST(Store, AFolderInPlaceOfTheFileReadsAsAbsent) {
  std::filesystem::create_directories(Store::dir() / "token");
  EXPECT_EQ(Store::readToken(), std::nullopt);
  Store::save("token", "x");  // fails silently
  EXPECT_EQ(Store::readToken(), std::nullopt);
}

}  // namespace

// The in-memory storage answers as the disk does, so what the tests on it show holds on disk.
#include "base/Storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/Files.h"
#include "support/MemoryStorage.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Selects which storage a parameterised test runs against.
enum class Kind { disk, memory };
// Lets GoogleTest name the storage in a failure message instead of showing the enum's raw value.
void PrintTo(Kind kind, std::ostream* out) { *out << (kind == Kind::disk ? "the disk" : "memory"); }

// Each TEST_P on this fixture runs once per Kind with the same expectations, which is what ties
// the two storages together. GoogleTest builds a new fixture for each run, so memory_ starts
// empty.
class StorageTest : public testing::TestWithParam<Kind> {
 protected:
  files::Storage& storage() { return GetParam() == Kind::disk ? files::disk() : memory_; }
  // On disk the mode comes from stat, not from the storage under test. The mask drops the file
  // type bits, so a regular file's 0100600 compares as 0600.
  std::optional<unsigned> modeOf(const fs::path& path) {
    if (GetParam() == Kind::memory) return memory_.mode(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_mode & 0777;
  }
  // Puts the names in a fixed order, so that the tests do not depend on the order in which a
  // storage lists them.
  std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }

  MemoryStorage memory_;
  const fs::path root_ = TempHome::makeDir("storage");
};

INSTANTIATE_TEST_SUITE_P(Kinds, StorageTest, testing::Values(Kind::disk, Kind::memory),
                         [](const auto& info) { return info.param == Kind::disk ? "Disk" : "Memory"; });

TEST_P(StorageTest, WritesReadRemoveAndListAsTheDiskDoes) {
  auto& s = storage();
  const fs::path folder = root_ / "a" / "b";
  // Has to come before makeDirs: a write must fail when its folder is missing rather than create
  // it.
  EXPECT_FALSE(s.writeAtomic(folder / "f", "x", 0600)) << "no folder yet";
  EXPECT_TRUE(s.list(folder).empty());
  ASSERT_TRUE(s.makeDirs(folder, 0700));
  EXPECT_TRUE(s.makeDirs(folder, 0700)) << "already there";
  EXPECT_FALSE(s.makeDirs(fs::path(), 0700));
  // The length is given because the bytes hold a NUL; without it the string would end after "a".
  // The 0xff also shows that contents need not be UTF-8.
  const std::string bytes("a\0b\xff", 4);
  ASSERT_TRUE(s.writeAtomic(folder / "f", bytes, 0600));
  ASSERT_TRUE(s.writeAtomic(folder / "g", "second", 0644));
  EXPECT_EQ(s.read(folder / "f"), bytes);
  // Two different modes are checked, so a storage that ignored the argument could not pass both.
  EXPECT_EQ(modeOf(folder / "f"), 0600u);
  EXPECT_EQ(modeOf(folder / "g"), 0644u);
  EXPECT_EQ(s.read(folder / "missing"), std::nullopt);
  EXPECT_EQ(s.read(folder), std::nullopt) << "a folder is no file";
  EXPECT_FALSE(s.makeDirs(folder / "f", 0700)) << "a file is in the way";
  // Listing goes one level deep and gives bare names: "b" appears, the files inside it do not.
  EXPECT_EQ(sorted(s.list(root_ / "a")), std::vector<std::string>{"b"});
  EXPECT_EQ(sorted(s.list(folder)), (std::vector<std::string>{"f", "g"}));
  EXPECT_TRUE(s.remove(folder / "f"));
  EXPECT_TRUE(s.remove(folder / "f")) << "gone already";
  EXPECT_FALSE(s.remove(folder)) << "a folder is not removed";
  EXPECT_EQ(s.list(folder), std::vector<std::string>{"g"});
}

// A stamp made from size or contents alone would fail here, because the second write stores the
// same two bytes.
TEST_P(StorageTest, TheStampChangesWithEveryWrite) {
  auto& s = storage();
  const fs::path file = root_ / "prefs.json";
  ASSERT_TRUE(s.makeDirs(root_, 0700));
  EXPECT_FALSE(s.stamp(file).exists);
  ASSERT_TRUE(s.writeAtomic(file, "{}", 0600));
  const files::Stamp first = s.stamp(file);
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(s.stamp(file), first) << "nothing changed";
  ASSERT_TRUE(s.writeAtomic(file, "{}", 0600));
  EXPECT_NE(s.stamp(file), first) << "the same bytes written again";
  ASSERT_TRUE(s.remove(file));
  // A removed file has the same stamp as one that never existed: the default one.
  EXPECT_EQ(s.stamp(file), files::Stamp{});
}

TEST(MemoryStorage, FailuresHoldBelowTheirFolderOnly) {
  MemoryStorage s;
  // `inner` lies below `top` and `other` lies apart, so a failure can be checked below its folder,
  // above it and beside it.
  const fs::path top = "/data", inner = "/data/inner", other = "/other";
  for (const auto& folder : {inner, other}) ASSERT_TRUE(s.makeDirs(folder, 0700));
  for (const auto& folder : {top, inner, other}) ASSERT_TRUE(s.writeAtomic(folder / "f", "old", 0600));
  s.fail(inner, MemoryStorage::Failure::readOnly);
  EXPECT_FALSE(s.writeAtomic(inner / "f", "new", 0600));
  EXPECT_FALSE(s.remove(inner / "f"));
  EXPECT_TRUE(s.remove(inner / "never-there"));
  EXPECT_FALSE(s.makeDirs(inner / "sub", 0700));
  // Replaces "old" with "new", the content the torn write further down must leave in place.
  EXPECT_TRUE(s.writeAtomic(top / "f", "new", 0600)) << "above it";
  s.fail(other, MemoryStorage::Failure::full);
  EXPECT_FALSE(s.writeAtomic(other / "f", "new", 0600));
  EXPECT_TRUE(s.remove(other / "f")) << "a full disk still deletes";
  // The writer's id becomes part of the temporary's name, hence the prefix "f.tmp-1-" searched for
  // below.
  s.setTornWriter(1);
  s.fail(top, MemoryStorage::Failure::torn);
  EXPECT_FALSE(s.writeAtomic(top / "f", "0123456789", 0600));
  EXPECT_EQ(s.read(top / "f"), "new");
  auto names = s.list(top);
  // rfind from position 0 is a "starts with" test; the end of the name is left open.
  auto torn = std::find_if(names.begin(), names.end(), [](const auto& n) { return n.rfind("f.tmp-1-", 0) == 0; });
  ASSERT_NE(torn, names.end());
  EXPECT_EQ(s.read(top / *torn), "01234") << "half the bytes";
  // Clears the failures set on all three folders: `inner` had stayed read-only until here, and now
  // takes the write.
  s.heal();
  EXPECT_TRUE(s.writeAtomic(inner / "f", "new", 0600));
  EXPECT_EQ(s.read(inner / "f"), "new");
}

TEST(Utf8, GLibsCheckWithNulAsACharacter) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  using namespace std::string_literals;
  // The rows with a NUL inside need the s suffix. As a plain literal, "ok\0\xff" would stop at
  // "ok" and count as valid, so the bad byte after the NUL would never be checked.
  for (const Case& c : std::vector<Case>{{"", true},
                                         {"plain", true},
                                         {"токен €𝄞", true},
                                         {"a\0b"s, true},
                                         {"\0"s, true},
                                         {"\xef\xbf\xbe", true},           // a noncharacter is still UTF-8
                                         {"\xf4\x8f\xbf\xbf", true},       // U+10FFFF
                                         {"\xf4\x90\x80\x80", false},      // past U+10FFFF
                                         {"\xe0\x80\xaf", false},          // overlong
                                         {"\xed\xbf\xbf", false},          // a surrogate
                                         {"\xf8\x88\x80\x80\x80", false},  // five bytes
                                         {"\x80", false},                  // a lone continuation
                                         {"ok\0\xff"s, false},             // bad after a NUL
                                         {"\xe2\x82"s, false}}) {          // cut short
    EXPECT_EQ(files::isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
  }
}

}  // namespace

/*
 * Builds folders with various modes in a temporary directory and checks which ones folderRefusal
 * accepts, given a path and a user id. No value means accepted; otherwise the reason is compared
 * word for word.
 */
#include "selftest/rules/FolderCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderCheck, OnlyTheUsersOwnFolderThatNobodyElseWrites) {
  const fs::path root = TempHome::makeDir("selftest");
  const unsigned me = ::getuid();
  // The mode is set by a separate chmod because the umask trims what create_directory makes: with
  // 022, a 0775 folder would end up as 0755.
  auto folder = [&](const std::string& name, mode_t mode) {
    fs::path p = root / name;
    fs::create_directory(p);
    ::chmod(p.c_str(), mode);
    return p;
  };
  std::ofstream(root / "file") << "x";
  // Others may read the folder but not write to it. The sticky bit does not help: 01777 is refused
  // like 0777.
  struct Case {
    fs::path path;
    std::optional<std::string> refusal;
  } cases[] = {
      {folder("private", 0700), std::nullopt},
      {folder("readable", 0755), std::nullopt},
      {folder("group", 0775), "writable by others"},
      {folder("world", 0777), "writable by others"},
      {folder("sticky", 01777), "writable by others"},
      {root / "missing", "missing or unreadable"},
      {root / "file", "not a folder"},
      {"relative/dir", "not an absolute path"},
  };
  for (const auto& c : cases) EXPECT_EQ(selftest::folderRefusal(c.path, me), c.refusal) << c.path;
  // Asking on behalf of another id tests ownership without a chown, which would need root.
  EXPECT_EQ(selftest::folderRefusal(root / "private", me + 1), "owned by another user");
  fs::remove_all(root);
}

}  // namespace

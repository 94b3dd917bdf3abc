/*
 * Tests a folder against one condition after another and returns the first reason to refuse it;
 * stat() must succeed before the type, owner and mode are read.
 */
#include "selftest/rules/FolderCheck.h"

#include <sys/stat.h>

namespace selftest {

std::optional<std::string> folderRefusal(const std::filesystem::path& folder, unsigned uid) {
  if (!folder.is_absolute()) return "not an absolute path";
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return "missing or unreadable";
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != uid) return "owned by another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "writable by others";
  return std::nullopt;
}

}  // namespace selftest

/*
 * Picks the download folder and creates it if needed.
 */
#include "platform/core/UserDirs.h"

#include <glib.h>

#include "base/Files.h"

namespace userdirs {

std::optional<std::filesystem::path> downloads() {
  std::filesystem::path folder;
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir)
    folder = dir;
  else
    folder = files::homeDir() / "Downloads";
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) files::makeDirs(folder, 0755);
  // Looks again instead of relying on makeDirs: a plain file at that path also ends here.
  if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

}  // namespace userdirs

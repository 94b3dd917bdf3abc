#pragma once
#include <filesystem>
#include <optional>

namespace userdirs {

// The XDG user folder DOWNLOAD (from user-dirs.dirs), else ~/Downloads; made when missing.
// Nothing when it cannot be made or is not a folder.
std::optional<std::filesystem::path> downloads();

}  // namespace userdirs

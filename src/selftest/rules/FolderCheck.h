#pragma once
#include <filesystem>
#include <optional>
#include <string>

// Whether the self-test harness may use a folder. It runs whatever "cmd.txt" says and writes
// the page's script results and pictures, so only a folder that nobody else can write into
// or swap qualifies.
namespace selftest {

// Nothing when `folder` is an absolute path to a directory owned by `uid` that neither its
// group nor others may write; otherwise the reason, for the log.
std::optional<std::string> folderRefusal(const std::filesystem::path& folder, unsigned uid);

}  // namespace selftest

#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The data folder and the small files in it. Nothing here reports an error: a file that
// cannot be written or deleted is found out by a later read that yields nothing.
namespace store {

// The data folder of this profile, created (0700) on every access.
std::filesystem::path dir();
// The folder name for a profile: "Quorix" or "Quorix-" + the profile.
std::string dirName(const std::optional<std::string>& profile);

// Replaces the file with exactly these bytes, 0600, atomically.
void save(const std::string& name, std::string_view bytes);
// Removes the file; silent when it is missing.
void remove(const std::string& name);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> read(const std::string& name);
// The token file's text: nothing when unreadable or not UTF-8; an empty file is an empty token.
std::optional<std::string> readToken();

}  // namespace store

#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The data folder and the small files in it. Writes and deletes say whether they worked, so
// a caller that must not go on without the file (the token, the PIN record) can stop.
namespace store {

// The data folder of this profile, created (0700) on every access. The first access of the
// process also removes the temporary files an interrupted earlier write left in it.
std::filesystem::path dir();
// The folder name for a profile: "Quorix" or "Quorix-" + the profile.
std::string dirName(const std::optional<std::string>& profile);

// Replaces the file with exactly these bytes, 0600, atomically. False when it could not.
bool save(const std::string& name, std::string_view bytes);
// Removes the file. True when it is gone afterwards (a missing file included).
bool remove(const std::string& name);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> read(const std::string& name);
// The token file's text: nothing when unreadable or not UTF-8; an empty file is an empty token.
std::optional<std::string> readToken();

// Deletes the token and the PIN record and, once both are gone, resets the failure counter.
// False when a file stayed (the counter is then left as it was, so a wipe that the counter
// asked for is asked for again).
bool wipe();

// Removes the temporaries that interrupted writes left in the data folder and beside the
// preferences file; done once per process at the first access, and by tests.
void removeStaleTemporaries();

}  // namespace store

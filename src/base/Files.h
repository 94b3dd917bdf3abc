#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/Storage.h"

namespace files {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read(const std::filesystem::path& path);

// Writes a temporary file beside `path` and renames it into place, so a reader or a crash
// sees either the old contents or the new, never a torn file. False on any failure.
// The new name is made durable too (the folder is synced after the rename).
bool writeAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

// The name writeAtomic writes first, beside `path`: "NAME.tmp-PID-HEX", PID the writer's.
std::filesystem::path temporaryFor(const std::filesystem::path& path, pid_t writer);

// The temporary files writeAtomic leaves beside `path` when it is killed mid-write. Those of
// processes still running (another writer in the middle of its write) are left alone.
// Returns how many were removed.
int removeStaleTemporaries(Storage& storage, const std::filesystem::path& path);
// Every stale temporary in `folder`, whatever file it was for.
int removeStaleTemporariesIn(Storage& storage, const std::filesystem::path& folder);

// mkdir -p with the given mode for every folder it creates. False on failure.
bool makeDirs(const std::filesystem::path& path, unsigned mode);

// The XDG base folders: the variable when it holds an absolute path, else the default under
// the home folder.
std::filesystem::path configHome();
std::filesystem::path dataHome();
std::filesystem::path homeDir();

// Makes a text safe as part of one file name: "%" and "/" are percent-encoded, so the result
// never contains a separator and different texts never give the same name.
std::string namePart(std::string_view text);

bool isValidUtf8(std::string_view bytes);

}  // namespace files

#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// What tells one version of a file from the next without reading it.
struct Stamp {
  bool exists = false;
  long long modifiedNs = 0, size = 0, identity = 0, changedNs = 0;
  bool operator==(const Stamp&) const = default;
};

// Where the client keeps its small files (the token, the PIN record, the preferences, the
// window's place). The disk in the client; an in-memory twin in tests, which can refuse.
class Storage {
 public:
  virtual ~Storage() = default;

  // The whole file, or nothing when it cannot be read.
  virtual std::optional<std::string> read(const std::filesystem::path& path) = 0;
  // Replaces the file with exactly these bytes and this mode: a reader or a crash sees the old
  // contents or the new, never a torn file. False on any failure, the old file left as it was.
  virtual bool writeAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) = 0;
  // True when the file is gone afterwards (a missing one included).
  virtual bool remove(const std::filesystem::path& path) = 0;
  // The names in a folder; none when it cannot be read.
  virtual std::vector<std::string> list(const std::filesystem::path& folder) = 0;
  // mkdir -p with `mode` for every folder it creates; true when the folder is there afterwards.
  virtual bool makeDirs(const std::filesystem::path& folder, unsigned mode) = 0;
  // Changes whenever the file is written, replaced or removed.
  virtual Stamp stamp(const std::filesystem::path& path) = 0;
};

// The real disk.
Storage& disk();

}  // namespace files

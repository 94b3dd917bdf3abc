#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace files {
class Storage;
}
class PrefsDomain;

// The data folder and the small files in it. Writes and deletes say whether they worked, so
// a caller that must not go on without the file (the token, the PIN record) can stop.
namespace store {

class Store {
 public:
  // `prefs` holds the PIN's failure counter, which a wipe resets.
  Store(std::filesystem::path folder, files::Storage& storage, PrefsDomain& prefs);
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The folder, created (0700) on every access. The first access also removes the temporary
  // files an interrupted earlier write left in it.
  std::filesystem::path dir();
  files::Storage& storage() { return storage_; }
  PrefsDomain& prefs() { return prefs_; }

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
  // Removes the temporaries that interrupted writes left in the folder and beside the
  // preferences file.
  void removeStaleTemporaries();

 private:
  std::filesystem::path file(const std::string& name);

  const std::filesystem::path folder_;
  files::Storage& storage_;
  PrefsDomain& prefs_;
  std::once_flag swept_;
};

// The storage under this process's preferences and data folder: the disk, unless another was
// put in (tests put in the in-memory one; nullptr gives the disk back).
files::Storage& storage();
void useStorage(files::Storage* storage);

// This profile's data folder, on storage(), with prefs::domain(); fixed at first use.
Store& current();
// The folder name for a profile: "Quorix" or "Quorix-" + the profile.
std::string dirName(const std::optional<std::string>& profile);

// The calls of current() under their old names.
std::filesystem::path dir();
bool save(const std::string& name, std::string_view bytes);
bool remove(const std::string& name);
std::optional<std::string> read(const std::string& name);
std::optional<std::string> readToken();
bool wipe();
void removeStaleTemporaries();

}  // namespace store

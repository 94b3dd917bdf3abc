#pragma once
// The storage in memory: files and folders in maps, and writes that fail below a folder the
// test names as a disk's do there, so failures need neither a mount nor a privilege.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/Storage.h"

class MemoryStorage final : public files::Storage {
 public:
  enum class Failure {
    readOnly,  // every change refused, the files staying readable
    full,      // every write refused; removing still works
    torn,      // the writer dies mid-write: half the bytes stay in its temporary file
  };

  // From now on the folder and all below it fail so.
  void fail(const std::filesystem::path& folder, Failure failure);
  void heal();
  // The process named in the temporary a torn write leaves (by default this one).
  void setTornWriter(pid_t writer);
  // The mode a file was written with; nothing when it is not there.
  std::optional<unsigned> mode(const std::filesystem::path& path);

  std::optional<std::string> read(const std::filesystem::path& path) override;
  bool writeAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) override;
  bool remove(const std::filesystem::path& path) override;
  std::vector<std::string> list(const std::filesystem::path& folder) override;
  bool makeDirs(const std::filesystem::path& folder, unsigned mode) override;
  files::Stamp stamp(const std::filesystem::path& path) override;

 private:
  struct File {
    std::string bytes;
    unsigned mode = 0;
    long long version = 0;
  };
  std::optional<Failure> failureAt(const std::filesystem::path& folder) const;

  std::mutex mutex_;
  std::map<std::filesystem::path, File> files_;
  std::set<std::filesystem::path> folders_{"/"};
  std::vector<std::pair<std::filesystem::path, Failure>> failures_;
  long long versions_ = 0;
  pid_t tornWriter_ = ::getpid();
};

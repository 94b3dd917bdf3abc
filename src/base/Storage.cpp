/*
 * Backs Storage with the real file system: reads, atomic writes and folder creation go to the free
 * functions of Files.h, removal, listing and stamps go straight to the system, and disk() hands
 * out one shared instance.
 */
#include "base/Storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Files.h"

namespace files {

namespace {

class Disk final : public Storage {
 public:
  // Without the `files::` a bare `read` would find this member and call itself endlessly.
  std::optional<std::string> read(const std::filesystem::path& path) override { return files::read(path); }

  bool writeAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) override {
    return files::writeAtomic(path, bytes, mode);
  }

  bool remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    // A read-only disk refuses even a name that is not there.
    return ::access(path.c_str(), F_OK) != 0 && errno == ENOENT;
  }

  std::vector<std::string> list(const std::filesystem::path& folder) override {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // A failed open or step sets `ec` and ends the loop; names gathered before it are still
    // returned.
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    return names;
  }

  bool makeDirs(const std::filesystem::path& folder, unsigned mode) override { return files::makeDirs(folder, mode); }

  Stamp stamp(const std::filesystem::path& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // Seconds and nanoseconds join in one count: 2 s and 5 ns give 2000000005. Inode and change
    // time can reveal a replacement whose size and modification time match.
    return {true, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino),
            static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec};
  }
};

}  // namespace

Storage& disk() {
  static Disk* const storage = new Disk;  // never destroyed: workers may still write at exit
  return *storage;
}

}  // namespace files

#pragma once
// Folders that refuse writes, as an operator's read-only or full disk does, for a test process
// that may mount: a private mount namespace of its own, so every mount ends with the process
// and nothing outside sees it. Permission bits would not do: the tests may run as root.
#include <sched.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace mounts {

// Enters the private namespace once; false when the process may not (then skip the test).
inline bool isolate() {
  static const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

// `folder` (which must exist) refuses every change from now on, its files staying readable.
inline bool readOnly(const std::filesystem::path& folder) {
  return isolate() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// A fresh, empty folder of `bytes` bytes at `folder` (made if missing), to fill up.
inline bool tiny(const std::filesystem::path& folder, size_t bytes) {
  std::filesystem::create_directories(folder);
  std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  return isolate() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Writes filler into `folder` until the disk is full.
inline void fill(const std::filesystem::path& folder) {
  std::ofstream out(folder / "filler", std::ios::binary);
  std::string block(4096, 'f');
  for (int i = 0; i < 100000 && out; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

inline bool unmount(const std::filesystem::path& folder) { return ::umount2(folder.c_str(), MNT_DETACH) == 0; }

}  // namespace mounts

#include "platform/linux/ProcessHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace desktop {

namespace {
// Below a frame of the cabinet's web view (1280 × 776 × 4 bytes is 3.8 MiB) and above the
// popup's (400 × 206 × 4 bytes), which is reused at the same size and stays on the heap.
constexpr int kOwnMappingFrom = 1 << 20;
}  // namespace

void keepLargeBuffersOffTheHeap() {
  // Setting the threshold also turns glibc's raising of it off.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
}

namespace {
#ifndef MADV_PAGEOUT
constexpr int MADV_PAGEOUT = 21;  // Linux 5.4; older kernels refuse it and nothing changes
#endif

// The files whose pages go: by the start of their name.
constexpr std::array kStartupOnly = {"libgtkmm-4.0.so", "libgiomm-2.68.so", "libglibmm-2.68.so",
                                     "libpangomm-2.48.so", "libcairomm-1.16.so", "libcrypto.so",
                                     "libssl.so", "libquorix-engine.so"};

bool startupOnly(const std::string& path, const std::string& program) {
  if (path == program) return true;
  const std::string name = std::filesystem::path(path).filename().string();
  for (const char* prefix : kStartupOnly)
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}
}  // namespace

void giveBackStartupCode() {
  std::error_code ec;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &from, &to, perms, &pathAt) < 3 || pathAt == 0) continue;
    if (std::strchr(perms, 'w')) continue;  // written pages are the process's own, not the file's
    std::string path(line + pathAt);
    if (!path.empty() && path.back() == '\n') path.pop_back();
    if (path.empty() || path[0] != '/' || !startupOnly(path, program)) continue;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_PAGEOUT);
  }
  std::fclose(maps);
}

}  // namespace desktop

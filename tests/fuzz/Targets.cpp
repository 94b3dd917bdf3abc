/*
 * Holds what the fuzz targets share: the table pairing each corpus folder with its function, the
 * scratch folder and the rule check. The table and the folder's path are built on first use and
 * kept for the life of the process.
 */
#include "Targets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

const std::vector<Target>& targets() {
  static const std::vector<Target> all{{"service_reply", &serviceReply},
                                       {"stored_files", &storedFiles},
                                       {"js_string", &jsString},
                                       {"download_name", &downloadName},
                                       {"bridge_message", &bridgeMessage},
                                       {"navigation", &navigation}};
  return all;
}

// The process id keeps parallel runs apart. The folder is made once, so after removeScratch() the
// path still comes back but the folder does not.
std::filesystem::path scratchFolder() {
  static const std::filesystem::path folder = [] {
    auto dir = std::filesystem::temp_directory_path() / ("quorix-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }();
  return folder;
}

void removeScratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratchFolder(), ec);
}

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: broken rule: %s\n", what);
  std::abort();
}

}  // namespace fuzz

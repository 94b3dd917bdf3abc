#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

// Never the operator's files: a throw-away home for whatever a benchmark stores, removed at
// the end.
class BenchHome {
 public:
  BenchHome() {
    char dir[] = "/tmp/quorix-bench-XXXXXX";
    if (!::mkdtemp(dir)) return;
    dir_ = dir;
    ::setenv("XDG_DATA_HOME", dir, 1);
    ::setenv("XDG_CONFIG_HOME", dir, 1);
    ::unsetenv("QUORIX_PROFILE");
  }
  ~BenchHome() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return !dir_.empty(); }

 private:
  std::string dir_;
};

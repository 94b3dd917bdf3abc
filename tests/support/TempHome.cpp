/*
 * Gives the process one temporary root and points HOME and the XDG variables into it. The first
 * setUp() does the work; later calls return the same root.
 */
#include "support/TempHome.h"

#include <stdlib.h>

#include <stdexcept>

namespace {
// Empty until setUp() has run, which is how a repeated call is recognised.
std::filesystem::path gRoot;
}

std::filesystem::path TempHome::makeDir(const std::string& prefix) {
  // mkdtemp replaces the X's in place, so `tmpl` ends up holding the real path.
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

std::filesystem::path TempHome::setUp() {
  if (!gRoot.empty()) return gRoot;
  gRoot = makeDir("quorix-test");
  auto set = [](const char* name, const std::filesystem::path& p) {
    std::filesystem::create_directories(p);
    ::setenv(name, p.c_str(), 1);
  };
  set("HOME", gRoot / "home");
  set("XDG_CONFIG_HOME", gRoot / "home/.config");
  set("XDG_DATA_HOME", gRoot / "home/.local/share");
  set("XDG_CACHE_HOME", gRoot / "home/.cache");
  set("XDG_STATE_HOME", gRoot / "home/.local/state");
  ::unsetenv("QUORIX_PROFILE");
  return gRoot;
}

std::filesystem::path TempHome::root() { return gRoot; }

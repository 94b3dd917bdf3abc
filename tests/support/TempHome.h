#pragma once
#include <filesystem>
#include <string>

// A fresh home with its own XDG folders for this test process, so tests never touch the
// operator's files and every process starts empty.
struct TempHome {
  static std::filesystem::path setUp();  // once per process, before anything reads XDG
  static std::filesystem::path root();
  static std::filesystem::path makeDir(const std::string& prefix);  // a new empty folder
};

#pragma once
// Stands in for the file manager: keeps every file it was asked to show.
#include <filesystem>
#include <vector>

#include "platform/core/FileManager.h"

class RecordingFileManager : public FileManager {
 public:
  std::vector<std::filesystem::path> shown;
  void showItem(const std::filesystem::path& file) override { shown.push_back(file); }
};

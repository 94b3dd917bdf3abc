#pragma once
#include <filesystem>

// Shows a file in the operator's file manager, selected, without opening it.
class FileManager {
 public:
  virtual ~FileManager() = default;
  virtual void showItem(const std::filesystem::path& file) = 0;
};

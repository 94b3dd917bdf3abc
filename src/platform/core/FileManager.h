#pragma once
#include <filesystem>
#include <memory>

// Shows a file in the operator's file manager, selected, without opening it.
class FileManager {
 public:
  virtual ~FileManager() = default;
  virtual void showItem(const std::filesystem::path& file) = 0;

  // The desktop's file manager unless a test installed another.
  static FileManager& current();
  static void install(std::shared_ptr<FileManager> manager);
};

#pragma once
#include <memory>

#include "platform/core/FileManager.h"
#include "platform/core/UrlLauncher.h"

// The freedesktop file manager interface (org.freedesktop.FileManager1.ShowItems) on the
// session bus; when no file manager answers, the folder goes to `folders` (may be null).
class DBusFileManager : public FileManager {
 public:
  explicit DBusFileManager(std::shared_ptr<UrlLauncher> folders) : folders_(std::move(folders)) {}
  void showItem(const std::filesystem::path& file) override;

 private:
  std::shared_ptr<UrlLauncher> folders_;
};

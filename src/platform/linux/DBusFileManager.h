#pragma once
#include "platform/core/FileManager.h"

// The freedesktop file manager interface (org.freedesktop.FileManager1.ShowItems) on the
// session bus; when no file manager answers, the folder is opened with the default handler.
class DBusFileManager : public FileManager {
 public:
  void showItem(const std::filesystem::path& file) override;
};

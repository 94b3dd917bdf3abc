#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>

#include <map>
#include <memory>
#include <vector>

#include "cabinet/DownloadsModel.h"
#include "platform/core/Connections.h"

class DownloadRow;
namespace ui {
class Template;
}
class FileManager;
class UrlLauncher;

// The footer's way to this run's downloads: a small button, shown once there is one, whose
// popover lists them newest first with name, size and progress or why one failed; a finished
// file offers "Показать в папке" (the file manager) and "Открыть" (its default application).
// Rows are updated in place as the list changes. The popover is ui/downloads.ui.
class DownloadsButton : public Gtk::MenuButton {
 public:
  DownloadsButton(std::shared_ptr<DownloadsModel> list, std::shared_ptr<FileManager> files,
                  std::shared_ptr<UrlLauncher> urls);
  ~DownloadsButton() override;

  // The rows on show, newest first.
  std::vector<DownloadRow*> rows() const;

 private:
  DownloadsButton(const ui::Template& parts, std::shared_ptr<DownloadsModel> list, std::shared_ptr<FileManager> files,
                  std::shared_ptr<UrlLauncher> urls);
  void update();

  std::shared_ptr<DownloadsModel> list_;
  std::shared_ptr<FileManager> files_;
  std::shared_ptr<UrlLauncher> urls_;
  Gtk::Label title_;
  Gtk::Box& box_;
  std::map<unsigned, std::unique_ptr<DownloadRow>> rows_;
  Connections connections_;
};

#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include "cabinet/DownloadsModel.h"

namespace ui {
class Template;
}

// One entry of the downloads list: the name, the progress bar while it runs, the size or the
// reason it failed, and the two ways to the finished file (ui/download-row.ui).
class DownloadRow : public Gtk::Box {
 public:
  DownloadRow();
  void show(const DownloadsModel::Entry& entry);

  const Gtk::Label& name() const { return name_; }
  const Gtk::Label& status() const { return status_; }
  const Gtk::ProgressBar& bar() const { return bar_; }
  // The two ways to the file, offered together.
  bool offersFile() const { return actions_.get_visible(); }
  Gtk::Button& showButton() { return show_; }
  Gtk::Button& openButton() { return open_; }

 private:
  explicit DownloadRow(const ui::Template& parts);

  Gtk::Label &name_, &status_;
  Gtk::ProgressBar& bar_;
  Gtk::Box& actions_;
  Gtk::Button &show_, &open_;
};

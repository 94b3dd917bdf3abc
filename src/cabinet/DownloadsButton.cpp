/*
 * Mirrors a shared download list into a menu button and its popover. A change signal from the list
 * leads to update(), which sets visibility and title, then creates or refreshes one row per entry,
 * keyed by id. Clicks travel the other way: a handler looks the entry up again and passes its file
 * to the file manager or the launcher.
 */
#include "cabinet/DownloadsButton.h"

#include "cabinet/DownloadRow.h"

#include <gtkmm/popover.h>

#include "platform/core/FileManager.h"
#include "platform/core/UrlLauncher.h"
#include "ui/Template.h"

DownloadsButton::DownloadsButton(std::shared_ptr<DownloadsModel> list, std::shared_ptr<FileManager> files,
                                 std::shared_ptr<UrlLauncher> urls)
    : DownloadsButton(ui::Template("ui/downloads.ui"), std::move(list), std::move(files), std::move(urls)) {}

DownloadsButton::DownloadsButton(const ui::Template& parts, std::shared_ptr<DownloadsModel> list,
                                 std::shared_ptr<FileManager> files, std::shared_ptr<UrlLauncher> urls)
    : list_(std::move(list)), files_(std::move(files)), urls_(std::move(urls)), box_(parts.get<Gtk::Box>("list")) {
  add_css_class("quorix-downloads");
  set_has_frame(false);
  set_valign(Gtk::Align::CENTER);
  set_direction(Gtk::ArrowType::UP);
  set_child(title_);
  set_popover(parts.get<Gtk::Popover>("popover"));
  if (list_) connections_ += list_->changed.connect([this] { update(); });
  update();
}

DownloadsButton::~DownloadsButton() {
  // The list is shared and can outlive the button, so its signal must be cut off before the
  // members update() uses are gone.
  connections_.clear();
  // Held by a window, the button is already torn down on GTK's side when this runs.
  if (gobj()) unset_popover();
}

void DownloadsButton::update() {
  const auto& entries = list_ ? list_->entries() : std::vector<DownloadsModel::Entry>{};
  set_visible(!entries.empty());
  title_.set_text(list_ ? downloads::buttonText(*list_) : downloads::kButtonTitle);
  // Newest first: each new row goes on top; existing rows keep their widgets and focus.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // An id not seen before yields a null pointer here, which marks a row still to be built.
    // Walking from the oldest, ids 1, 2, 3 are prepended in turn and end up as 3, 2, 1.
    auto& row = rows_[it->id];
    if (!row) {
      row = std::make_unique<DownloadRow>();
      // The handlers keep the id, not a pointer: add() inserts at the front of the vector and
      // moves the entries.
      const unsigned id = it->id;
      connections_ += row->showButton().signal_clicked().connect([this, id] {
        const auto* entry = list_->find(id);
        if (entry && downloads::offersFile(*entry) && files_) files_->showItem(entry->file);
      });
      connections_ += row->openButton().signal_clicked().connect([this, id] {
        const auto* entry = list_->find(id);
        if (entry && downloads::offersFile(*entry) && urls_) urls_->open(downloads::fileUri(entry->file));
      });
      box_.prepend(*row);
    }
    row->show(*it);
  }
}

std::vector<DownloadRow*> DownloadsButton::rows() const {
  std::vector<DownloadRow*> out;
  for (Gtk::Widget* child = const_cast<Gtk::Box&>(box_).get_first_child(); child; child = child->get_next_sibling())
    if (auto* row = dynamic_cast<DownloadRow*>(child)) out.push_back(row);
  return out;
}

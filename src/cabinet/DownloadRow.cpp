/*
 * Lays out one download entry and redraws it from whatever state it is given. The constructor only
 * arranges the template's parts; show() sets text, colour, bar and actions.
 */
#include "cabinet/DownloadRow.h"

#include "ui/Template.h"

DownloadRow::DownloadRow() : DownloadRow(ui::Template("ui/download-row.ui")) {}

DownloadRow::DownloadRow(const ui::Template& parts)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 4),
      name_(parts.get<Gtk::Label>("name")),
      status_(parts.get<Gtk::Label>("status")),
      bar_(parts.get<Gtk::ProgressBar>("bar")),
      actions_(parts.get<Gtk::Box>("actions")),
      show_(parts.get<Gtk::Button>("show")),
      open_(parts.get<Gtk::Button>("open")) {
  add_css_class("quorix-download");
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&name_, &bar_, &status_, &actions_}) append(*part);
}

// May be called repeatedly on the same row: each visible part is set both ways, so an "error"
// class or a bar left by an earlier state goes away when the state changes.
void DownloadRow::show(const DownloadsModel::Entry& entry) {
  name_.set_text(entry.name);
  status_.set_text(downloads::statusText(entry));
  if (entry.state == DownloadsModel::State::failed)
    status_.add_css_class("error");
  else
    status_.remove_css_class("error");
  const bool running = entry.state == DownloadsModel::State::running;
  bar_.set_visible(running);
  if (auto part = downloads::fraction(entry))
    bar_.set_fraction(*part);
  else if (running)
    bar_.pulse();  // the size is not known: the bar only shows that bytes come
  actions_.set_visible(downloads::offersFile(entry));
}

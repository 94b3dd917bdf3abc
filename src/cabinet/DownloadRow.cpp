/*
 * Builds the widgets of one row once; show() then redraws them in place from the entry's current
 * state.
 */
#include "cabinet/DownloadRow.h"

DownloadRow::DownloadRow() : Gtk::Box(Gtk::Orientation::VERTICAL, 4) {
  add_css_class("quorix-download");
  name_.set_xalign(0);
  // Cutting the middle keeps the start of the name and its extension visible.
  name_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
  name_.add_css_class("quorix-download-name");
  status_.set_xalign(0);
  status_.set_wrap(true);
  status_.add_css_class("quorix-download-status");
  actions_.set_margin_top(4);
  actions_.append(show_);
  actions_.append(open_);
  append(name_);
  append(bar_);
  append(status_);
  append(actions_);
}

void DownloadRow::show(const DownloadsModel::Entry& entry) {
  name_.set_text(entry.name);
  status_.set_text(downloads::statusText(entry));
  if (entry.state == DownloadsModel::State::failed)
    status_.add_css_class("error");
  else
    status_.remove_css_class("error");
  const bool running = entry.state == DownloadsModel::State::running;
  bar_.set_visible(running);
  // A finished entry gives 1.0 here, unseen since the bar is already hidden; a failed one gives
  // nothing and does not pulse.
  if (auto part = downloads::fraction(entry))
    bar_.set_fraction(*part);
  else if (running)
    bar_.pulse();  // the size is not known: the bar only shows that bytes come
  actions_.set_visible(downloads::offersFile(entry));
}

/*
 * Stacks an overlay area, where the screen expands, above a footer with a rail, the version label
 * and at most one added widget. The frame owns the screen and the added widget through unique
 * pointers.
 */
#include "app/ScreenFrame.h"

#include <cmath>

#include "app/rules/ShellRules.h"
#include "service/API.h"

ScreenFrame::ScreenFrame(std::unique_ptr<Gtk::Widget> screen)
    : Gtk::Box(Gtk::Orientation::VERTICAL), screen_(std::move(screen)) {
  add_css_class("quorix-frame");
  screen_->set_hexpand(true);
  screen_->set_vexpand(true);
  area_.set_child(*screen_);
  area_.set_vexpand(true);
  append(area_);

  footer_.add_css_class("quorix-footer");
  footer_.set_size_request(-1, 22);
  rail_.add_css_class("quorix-rail");
  rail_.set_size_request(0, 22);
  footer_.append(rail_);
  version_.set_text(shell::versionLabel(api::version(), api::build()));
  version_.add_css_class("quorix-version");
  // The label takes all spare width, which pushes a widget added later to the footer's far end.
  version_.set_hexpand(true);
  version_.set_xalign(1.0f);
  version_.set_valign(Gtk::Align::CENTER);
  version_.set_margin_end(14);
  footer_.append(version_);
  append(footer_);
}

void ScreenFrame::setRailWidth(double width) {
  rail_.set_size_request(static_cast<int>(std::lround(shell::railWidth(width))), 22);
}

int ScreenFrame::railWidth() const {
  int w = 0, h = 0;
  rail_.get_size_request(w, h);
  return w;
}

void ScreenFrame::addToFooter(std::unique_ptr<Gtk::Widget> widget) {
  // The old widget leaves the box before the assignment destroys it; passing null just empties the
  // slot.
  if (footerItem_) footer_.remove(*footerItem_);
  footerItem_ = std::move(widget);
  if (!footerItem_) return;
  footerItem_->set_margin_end(8);
  footer_.append(*footerItem_);
}

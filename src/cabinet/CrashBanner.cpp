#include "cabinet/CrashBanner.h"

#include "ui/Accessible.h"

CrashBanner::CrashBanner(std::function<void()> reload)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), text_(kText), button_(kReload) {
  add_css_class("quorix-crashed");
  set_halign(Gtk::Align::CENTER);
  set_valign(Gtk::Align::CENTER);
  text_.add_css_class("dim-label");
  text_.set_justify(Gtk::Justification::CENTER);
  button_.set_halign(Gtk::Align::CENTER);
  button_.signal_clicked().connect(std::move(reload));
  ui::a11y::liveRegion(text_);  // heard when the banner comes up
  append(text_);
  append(button_);
}

/*
 * Stacks a centred dim text over a centred button and hands the button's click straight to the
 * reload callback given by the caller.
 */
#include "cabinet/CrashBanner.h"

CrashBanner::CrashBanner(std::function<void()> reload)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), text_(kText), button_(kReload) {
  add_css_class("quorix-crashed");
  set_halign(Gtk::Align::CENTER);
  set_valign(Gtk::Align::CENTER);
  text_.add_css_class("dim-label");
  text_.set_justify(Gtk::Justification::CENTER);
  button_.set_halign(Gtk::Align::CENTER);
  button_.signal_clicked().connect(std::move(reload));
  append(text_);
  append(button_);
}

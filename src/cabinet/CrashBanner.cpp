/*
 * Builds the crash banner from a single template: the public constructor makes the template and
 * the private one takes both parts from it, so label and button come from the same build. The
 * click handler goes straight onto the button.
 */
#include "cabinet/CrashBanner.h"

#include "ui/Accessible.h"
#include "ui/Template.h"

CrashBanner::CrashBanner(std::function<void()> reload)
    : CrashBanner(ui::Template("ui/crash-banner.ui"), std::move(reload)) {}

CrashBanner::CrashBanner(const ui::Template& parts, std::function<void()> reload)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12),
      text_(parts.get<Gtk::Label>("text")),
      button_(parts.get<Gtk::Button>("reload")) {
  add_css_class("quorix-crashed");
  set_halign(Gtk::Align::CENTER);
  set_valign(Gtk::Align::CENTER);
  button_.signal_clicked().connect(std::move(reload));
  ui::a11y::liveRegion(text_);  // heard when the banner comes up
  append(text_);
  append(button_);
}

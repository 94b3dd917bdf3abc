#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>

namespace ui {
class Template;
}

// Shown in place of the page once its web process has ended too often: the text and a button
// that loads the page again (ui/crash-banner.ui).
class CrashBanner : public Gtk::Box {
 public:
  explicit CrashBanner(std::function<void()> reload);

  Gtk::Button& button() { return button_; }

 private:
  CrashBanner(const ui::Template& parts, std::function<void()> reload);

  Gtk::Label& text_;
  Gtk::Button& button_;
};

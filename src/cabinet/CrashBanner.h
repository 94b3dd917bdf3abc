#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>

// Shown in place of the page once its web process has ended too often: the text and a button
// that loads the page again.
class CrashBanner : public Gtk::Box {
 public:
  static constexpr const char* kText = "Кабинет аварийно завершился";
  static constexpr const char* kReload = "Перезагрузить";

  explicit CrashBanner(std::function<void()> reload);

  Gtk::Button& button() { return button_; }

 private:
  Gtk::Label text_;
  Gtk::Button button_;
};

#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <functional>
#include <string>

#include "platform/core/Connections.h"

namespace ui {

// The filled primary button: white title on `ink`, the full width it is given, at least 46
// points high. While busy it shows a spinner before the title; busy or disabled it is drawn at
// half opacity and reacts to neither clicks nor Return. While shown it is its window's default,
// so Return anywhere in the window presses it when it is enabled.
class DarkButton : public Gtk::Button {
 public:
  DarkButton(const std::string& title, bool busy, bool disabled, std::function<void()> action);
  ~DarkButton() override;

  void setTitle(const std::string& title);
  void setBusy(bool busy);
  void setDisabled(bool disabled);
  bool busy() const { return busy_; }
  bool disabled() const { return disabled_; }
  const Gtk::Spinner& spinner() const { return spinner_; }

 private:
  void refresh();
  void becomeDefault();
  void stopBeingDefault();

  Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
  Gtk::Spinner spinner_;
  Gtk::Label title_;
  std::function<void()> action_;
  bool busy_, disabled_;
  Connections connections_;
};

}  // namespace ui

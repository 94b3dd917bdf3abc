#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>

// Stand-in for the PIN screen: offers the PIN flow's two outcomes.
class PinPlaceholder : public Gtk::Box {
 public:
  PinPlaceholder(bool unlock, std::function<void()> onDone, std::function<void()> onForgot);

  bool unlock() const { return unlock_; }
  void done() {
    if (onDone_) onDone_();
  }
  void forgot() {
    if (onForgot_) onForgot_();
  }

 private:
  bool unlock_;
  std::function<void()> onDone_, onForgot_;
  Gtk::Label title_;
  Gtk::Button doneButton_, forgotButton_;
};

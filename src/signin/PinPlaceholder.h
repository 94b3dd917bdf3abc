#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>

#include "signin/PinModel.h"

// A plain PIN screen over PinModel: one hidden entry for the four digits.
class PinPlaceholder : public Gtk::Box {
 public:
  explicit PinPlaceholder(std::shared_ptr<PinModel> model);

  const std::shared_ptr<PinModel>& model() const { return model_; }
  Gtk::Entry& pinEntry() { return pin_; }

 private:
  void update();

  std::shared_ptr<PinModel> model_;
  Gtk::Label title_, message_;
  Gtk::Entry pin_;
  Gtk::CheckButton touchID_;
  Gtk::Button forgot_;
  bool updating_ = false;
};

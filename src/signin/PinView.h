#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Connections.h"
#include "signin/PinModel.h"
#include "ui/DigitsField.h"
#include "ui/LinkButton.h"
#include "ui/Sheet.h"

namespace ui {
class Template;
}

// The PIN screen (ui/pin.ui): creating a PIN, repeating it, unlocking. Renders one PinModel on the kit's
// card and forwards the operator's input to it; keeps nothing of its own.
class PinView : public ui::Sheet {
 public:
  explicit PinView(std::shared_ptr<PinModel> model);

  const std::shared_ptr<PinModel>& model() const { return model_; }
  // The digit field of the current step (a new one for each of creating and repeating).
  ui::DigitsField& pinField() { return *field_; }
  const Gtk::Label& messageLine() const { return message_; }

 private:
  PinView(const ui::Template& parts, std::shared_ptr<PinModel> model);
  void update();
  void buildField(const std::string& identity);

  std::shared_ptr<PinModel> model_;
  Gtk::Box& column_;
  Gtk::Label &title_, &subtitle_, &message_;
  Gtk::Box& fieldSlot_;
  std::unique_ptr<ui::DigitsField> field_;
  std::string fieldIdentity_;
  Gtk::Box& fingerprintRow_;
  Gtk::Switch& fingerprintSwitch_;
  ui::LinkButton fingerprintLink_, forgot_;
  int updating_ = 0;
  Connections connections_;
};

#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <vector>

#include "platform/core/Connections.h"
#include "setup/SetupModel.h"
#include "ui/DarkButton.h"
#include "ui/LinkButton.h"
#include "ui/Sheet.h"

namespace ui {
class Template;
}

// The setup card laid over the cabinet (ui/setup.ui): the notifications step or the launch step of one
// SetupModel, redrawn in place when the model changes. No close control: it goes through the
// model's onDone.
class SetupView : public ui::Sheet {
 public:
  explicit SetupView(std::shared_ptr<SetupModel> model);

  const std::shared_ptr<SetupModel>& model() const { return model_; }

  // The step on screen and its parts, for tests.
  Gtk::Box& notificationsStep() { return notifications_; }
  Gtk::Box& launchStep() { return launch_; }
  const Gtk::Label& deniedLine() const { return denied_; }
  const Gtk::Label& askHint() const { return hint_; }
  const Gtk::Label& noServiceLine() const { return noService_; }
  ui::LinkButton& notNowLink() { return notNow_; }
  ui::DarkButton& allowButton() { return allow_; }
  const Gtk::Label& messageLine() const { return message_; }
  ui::DarkButton& enableButton() { return enable_; }
  ui::LinkButton& skipLink() { return skip_; }

 private:
  SetupView(const ui::Template& parts, std::shared_ptr<SetupModel> model);
  void update();

  std::shared_ptr<SetupModel> model_;
  Gtk::Box &notifications_, &launch_;
  Gtk::Label &denied_, &hint_, &noService_;
  ui::DarkButton allow_;
  Gtk::Box& notNowRow_;
  ui::LinkButton notNow_;
  Gtk::Label& message_;
  ui::DarkButton enable_;
  ui::LinkButton skip_;
  Connections connections_;
};

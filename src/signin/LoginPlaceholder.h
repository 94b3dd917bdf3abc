/*
 * Declares a two-step sign-in box whose widgets mirror a shared model and report input back to it.
 */
#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>

#include "signin/LoginModel.h"

// A plain sign-in screen over LoginModel: an entry for the address, one for the code.
class LoginPlaceholder : public Gtk::Box {
 public:
  explicit LoginPlaceholder(std::shared_ptr<LoginModel> model);

  const std::shared_ptr<LoginModel>& model() const { return model_; }
  Gtk::Entry& emailEntry() { return email_; }
  Gtk::Entry& codeEntry() { return code_; }

 private:
  // Runs on the model's change signal and once at the end of the constructor.
  void update();

  std::shared_ptr<LoginModel> model_;
  Gtk::Label title_, note_, emailMessage_, sentTo_, codeMessage_, countdown_;
  Gtk::Entry email_, code_;
  Gtk::Button submit_, resend_, other_;
  Gtk::Box emailStep_{Gtk::Orientation::VERTICAL, 8}, codeStep_{Gtk::Orientation::VERTICAL, 8};
  // True while update writes the entries, so their changed handlers ignore that text.
  bool updating_ = false;
};

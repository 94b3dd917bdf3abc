#pragma once
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <vector>

#include "platform/core/Connections.h"
#include "signin/LoginModel.h"
#include "ui/DarkButton.h"
#include "ui/DigitsField.h"
#include "ui/LinkButton.h"
#include "ui/Sheet.h"
#include "ui/WrapRow.h"

namespace ui {
class Template;
}

class Timer;
class UrlLauncher;

// The e-mail sign-in screen (ui/login.ui): renders one LoginModel on the kit's card and
// forwards the operator's actions to it. Keeps nothing of its own but the focus of the
// address field.
class LoginView : public ui::Sheet {
 public:
  // `urls` opens the registration page; may be null.
  explicit LoginView(std::shared_ptr<LoginModel> model, std::shared_ptr<UrlLauncher> urls = nullptr);
  ~LoginView() override;

  const std::shared_ptr<LoginModel>& model() const { return model_; }
  Gtk::Entry& emailEntry() { return email_; }
  ui::DigitsField& codeField() { return code_; }
  ui::DarkButton& getCodeButton() { return getCode_; }

 private:
  LoginView(const ui::Template& parts, std::shared_ptr<LoginModel> model, std::shared_ptr<UrlLauncher> urls);
  void update();
  void focusEmailSoon();
  void openRegistration();

  std::shared_ptr<LoginModel> model_;
  std::shared_ptr<UrlLauncher> urls_;

  Gtk::Box& emailStep_;
  Gtk::Label &note_, &emailMessage_, &registerHint_;
  Gtk::Entry& email_;
  ui::WrapRow registerRow_{4};
  ui::LinkButton register_;
  ui::DarkButton getCode_;

  Gtk::Box& codeStep_;
  Gtk::Label &chip_, &codeMessage_, &countdown_;
  ui::DigitsField code_;
  Gtk::Spinner& progress_;
  ui::WrapRow resendRow_{8, true};  // «Другая почта» at the far end
  ui::LinkButton resend_, other_;

  std::shared_ptr<Timer> focusTimer_;
  Connections connections_;
};

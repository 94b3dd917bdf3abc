#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

#include "service/ProxyLogins.h"

namespace ui {
class Template;
}

// The card over the cabinet that asks for a proxy's user name and password. Return in the
// name moves on to the password, Return in the password signs in, «Отменить» (or Escape,
// which the view hands over) cancels. The password is cleared as soon as it is handed on.
// Laid out in ui/proxy-login.ui.
class ProxyLoginPanel : public Gtk::Box {
 public:
  // `remember`: the operator ticked «Запомнить».
  std::function<void(const proxylogins::Login& login, bool remember)> onLogin;
  std::function<void()> onCancel;

  ProxyLoginPanel();
  // Shown for `proxy` ("host:port"); `refused`: the last login did not pass.
  void ask(const std::string& proxy, bool refused);
  void close();
  // As «Отменить» (the view's Escape).
  void cancel();
  bool asking() const { return get_visible(); }

  Gtk::Entry& user() { return user_; }
  Gtk::Entry& password() { return password_; }
  Gtk::CheckButton& remember() { return remember_; }
  Gtk::Button& signIn() { return signIn_; }
  Gtk::Button& cancelButton() { return cancel_; }
  const Gtk::Label& note() const { return note_; }

 private:
  explicit ProxyLoginPanel(const ui::Template& parts);
  void submit();
  void cancelled();

  Gtk::Label& note_;
  Gtk::Entry &user_, &password_;
  Gtk::CheckButton& remember_;
  Gtk::Button &cancel_, &signIn_;
};

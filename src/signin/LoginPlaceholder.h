#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

// Stand-in for the sign-in screen: shows the note and offers the completion callback.
class LoginPlaceholder : public Gtk::Box {
 public:
  using OnLogin = std::function<void(const std::string& token, const std::string& email)>;
  LoginPlaceholder(std::string note, OnLogin onLogin);

  const std::string& note() const { return note_; }
  const OnLogin& onLogin() const { return onLogin_; }
  // What the sign-in flow calls once the code is accepted.
  void complete(const std::string& token, const std::string& email) {
    if (onLogin_) onLogin_(token, email);
  }

 private:
  std::string note_;
  OnLogin onLogin_;
  Gtk::Label title_, noteLabel_;
};

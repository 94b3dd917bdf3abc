#include "cabinet/ProxyLoginPanel.h"

ProxyLoginPanel::ProxyLoginPanel() : Gtk::Box(Gtk::Orientation::VERTICAL, 10) {
  add_css_class("background");
  add_css_class("quorix-proxy-login");
  set_halign(Gtk::Align::CENTER);
  set_valign(Gtk::Align::CENTER);
  set_size_request(360, -1);
  set_margin_start(24);
  set_margin_end(24);
  title_.set_text("Вход на прокси-сервер");
  title_.add_css_class("title-4");
  note_.set_wrap(true);
  note_.set_max_width_chars(44);
  note_.set_justify(Gtk::Justification::CENTER);
  user_.set_placeholder_text("Имя пользователя");
  password_.set_placeholder_text("Пароль");
  password_.set_visibility(false);
  password_.set_input_purpose(Gtk::InputPurpose::PASSWORD);
  gtk_accessible_update_property(GTK_ACCESSIBLE(user_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Имя пользователя", -1);
  gtk_accessible_update_property(GTK_ACCESSIBLE(password_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Пароль", -1);
  buttons_.set_halign(Gtk::Align::END);
  signIn_.add_css_class("suggested-action");
  buttons_.append(cancel_);
  buttons_.append(signIn_);
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&title_, &note_, &user_, &password_, &remember_, &buttons_})
    append(*w);
  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&title_, &buttons_}) {
    w->set_margin_top(4);
  }
  set_margin_top(18);
  set_margin_bottom(18);

  user_.signal_activate().connect([this] { password_.grab_focus(); });
  password_.signal_activate().connect([this] { submit(); });
  signIn_.signal_clicked().connect([this] { submit(); });
  cancel_.signal_clicked().connect([this] { cancelled(); });
  set_visible(false);
}

void ProxyLoginPanel::ask(const std::string& proxy, bool refused) {
  note_.set_text(refused ? "Прокси " + proxy + " не принял имя пользователя или пароль. Попробуйте ещё раз."
                         : "Прокси " + proxy + " просит имя пользователя и пароль.");
  password_.set_text("");
  set_visible(true);
  if (user_.get_text().empty())
    user_.grab_focus();
  else
    password_.grab_focus();
}

void ProxyLoginPanel::close() {
  password_.set_text("");
  set_visible(false);
}

void ProxyLoginPanel::submit() {
  proxylogins::Login login{user_.get_text(), password_.get_text()};
  if (login.user.empty()) {
    user_.grab_focus();
    return;
  }
  const bool keep = remember_.get_active();
  close();
  if (onLogin) onLogin(login, keep);
}

void ProxyLoginPanel::cancel() { cancelled(); }

void ProxyLoginPanel::cancelled() {
  close();
  if (onCancel) onCancel();
}

/*
 * Builds a login card from a template and runs it as a small cycle: ask() shows it, and submit()
 * or cancelled() hides it and then reports through a callback. Visibility is the only record that
 * a question is open. The user name and the tick stay in their fields between questions, while the
 * password is wiped on opening and on closing.
 */
#include "cabinet/ProxyLoginPanel.h"

#include <glib/gi18n.h>

#include "platform/core/Translation.h"
#include "ui/Template.h"

ProxyLoginPanel::ProxyLoginPanel() : ProxyLoginPanel(ui::Template("ui/proxy-login.ui")) {}

ProxyLoginPanel::ProxyLoginPanel(const ui::Template& parts)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
      note_(parts.get<Gtk::Label>("note")),
      user_(parts.get<Gtk::Entry>("user")),
      password_(parts.get<Gtk::Entry>("password")),
      remember_(parts.get<Gtk::CheckButton>("remember")),
      cancel_(parts.get<Gtk::Button>("cancel")),
      signIn_(parts.get<Gtk::Button>("sign-in")) {
  add_css_class("background");
  add_css_class("quorix-proxy-login");
  set_halign(Gtk::Align::CENTER);
  set_valign(Gtk::Align::CENTER);
  set_size_request(360, -1);
  set_margin_start(24);
  set_margin_end(24);
  set_margin_top(18);
  set_margin_bottom(18);
  // The order of the names is the order from top to bottom.
  for (const char* part : {"title", "note", "user", "password", "remember", "buttons"})
    append(parts.get<Gtk::Widget>(part));

  user_.signal_activate().connect([this] { password_.grab_focus(); });
  password_.signal_activate().connect([this] { submit(); });
  signIn_.signal_clicked().connect([this] { submit(); });
  cancel_.signal_clicked().connect([this] { cancelled(); });
  set_visible(false);
}

void ProxyLoginPanel::ask(const std::string& proxy, bool refused) {
  note_.set_text(i18n::fill(refused ? _("Прокси {} не принял имя пользователя или пароль. Попробуйте ещё раз.")
                                    : _("Прокси {} просит имя пользователя и пароль."),
                            {proxy}));
  password_.set_text("");
  set_visible(true);
  // Focus is set after the card is shown, as a hidden entry cannot take it. On a retry the name is
  // still there, so typing starts at the password.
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
  // A name is required, and the card stays open without one; an empty password is passed on.
  if (login.user.empty()) {
    user_.grab_focus();
    return;
  }
  const bool keep = remember_.get_active();
  // The fields are read before this wipes the password. Closing comes before the callback, so a
  // callback that calls ask() again leaves the card showing.
  close();
  if (onLogin) onLogin(login, keep);
}

void ProxyLoginPanel::cancel() { cancelled(); }

void ProxyLoginPanel::cancelled() {
  close();
  if (onCancel) onCancel();
}

#include "signin/LoginPlaceholder.h"

LoginPlaceholder::LoginPlaceholder(std::string note, OnLogin onLogin)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), note_(std::move(note)), onLogin_(std::move(onLogin)) {
  add_css_class("quorix-screen");
  set_valign(Gtk::Align::CENTER);
  set_halign(Gtk::Align::CENTER);
  title_.set_text("Вход в Quorix");
  title_.add_css_class("title-2");
  append(title_);
  noteLabel_.set_text(note_);
  noteLabel_.set_wrap(true);
  noteLabel_.set_max_width_chars(48);
  noteLabel_.set_visible(!note_.empty());
  append(noteLabel_);
}

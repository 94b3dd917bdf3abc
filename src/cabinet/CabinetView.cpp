#include "cabinet/CabinetView.h"

CabinetView::CabinetView(std::string token) : Gtk::Box(Gtk::Orientation::VERTICAL), token_(std::move(token)) {
  add_css_class("quorix-cabinet");
  set_hexpand(true);
  set_vexpand(true);
  label_.set_text("Кабинет оператора");
  label_.set_vexpand(true);
  append(label_);
}

#include "signin/PinPlaceholder.h"

PinPlaceholder::PinPlaceholder(bool unlock, std::function<void()> onDone, std::function<void()> onForgot)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12),
      unlock_(unlock),
      onDone_(std::move(onDone)),
      onForgot_(std::move(onForgot)) {
  add_css_class("quorix-screen");
  set_valign(Gtk::Align::CENTER);
  set_halign(Gtk::Align::CENTER);
  title_.set_text(unlock ? "Введите ПИН-код" : "Придумайте ПИН-код");
  title_.add_css_class("title-2");
  append(title_);
  doneButton_.set_label("Продолжить");
  doneButton_.signal_clicked().connect([this] { done(); });
  append(doneButton_);
  if (unlock) {
    forgotButton_.set_label("Забыли ПИН-код?");
    forgotButton_.signal_clicked().connect([this] { forgot(); });
    append(forgotButton_);
  }
}

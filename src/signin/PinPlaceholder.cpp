/*
 * Shows a PIN screen as a vertical box and keeps it in step with the model both ways. Widget
 * signals pass digits and choices to the model; the model's changed signal runs update(), which
 * writes the model's state back into the widgets. updating_ is raised during that write, so the
 * entry and check box signals it sets off are not taken for input.
 */
#include "signin/PinPlaceholder.h"

#include "store/Prefs.h"

PinPlaceholder::PinPlaceholder(std::shared_ptr<PinModel> model)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), model_(std::move(model)) {
  add_css_class("quorix-screen");
  set_valign(Gtk::Align::CENTER);
  set_halign(Gtk::Align::CENTER);
  set_size_request(320, -1);
  title_.add_css_class("title-2");
  append(title_);
  // Decided once, at construction: update() neither adds nor removes this label.
  if (model_->mode() == PinModel::Mode::unlock) {
    std::string email = Prefs::d().string("email");
    if (!email.empty()) {
      auto* who = Gtk::make_managed<Gtk::Label>(email);
      append(*who);
    }
  }

  pin_.set_visibility(false);
  pin_.set_max_length(4);
  pin_.set_input_purpose(Gtk::InputPurpose::PIN);
  pin_.signal_changed().connect([this] {
    if (updating_) return;
    std::string digits;
    // A pasted "12a4" reaches the model as "124"; with three digits left, entered() is not called.
    for (char c : std::string(pin_.get_text()))
      if (c >= '0' && c <= '9') digits += c;
    model_->setPin(digits);
    if (digits.size() == 4) model_->entered(digits);
  });
  append(pin_);
  append(message_);
  message_.add_css_class("error");

  touchID_.set_label("Открывать по отпечатку пальца");
  touchID_.signal_toggled().connect([this] {
    if (!updating_) model_->setUseTouchID(touchID_.get_active());
  });
  append(touchID_);
  forgot_.set_label("Забыли ПИН-код? Войти по почте");
  forgot_.signal_clicked().connect([this] { model_->forgot(); });
  append(forgot_);

  model_->changed.connect(sigc::mem_fun(*this, &PinPlaceholder::update));
  signal_map().connect([this] { pin_.grab_focus(); });
  update();
  // Comes last, when the changed handler is connected, so a change announced during the call is
  // shown.
  if (model_->mode() == PinModel::Mode::unlock) model_->touchID();
}

void PinPlaceholder::update() {
  updating_ = true;
  const auto& m = *model_;
  switch (m.mode()) {
    case PinModel::Mode::create:
      title_.set_text("Придумайте ПИН-код");
      break;
    case PinModel::Mode::confirm:
      title_.set_text("Повторите ПИН-код");
      break;
    case PinModel::Mode::unlock:
      title_.set_text("Введите ПИН-код");
      break;
  }
  // Replacing the text moves the cursor, so an entry that already agrees is left alone.
  if (std::string(pin_.get_text()) != m.pin()) pin_.set_text(m.pin());
  message_.set_text(m.message());
  touchID_.set_active(m.useTouchID());
  touchID_.set_visible(m.touchIDAvailable() && m.mode() != PinModel::Mode::unlock);
  forgot_.set_visible(m.mode() == PinModel::Mode::unlock);
  updating_ = false;
}

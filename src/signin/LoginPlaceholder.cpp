/*
 * Draws the sign-in model with plain GTK widgets. Typing and clicks go to the model, and its
 * change signal runs update, which rewrites the widgets from the model's state. Both steps are
 * built once in the constructor and shown in turn. The updating_ flag breaks the loop between the
 * two directions: text set by update must not come back as typing.
 */
#include "signin/LoginPlaceholder.h"

namespace {
void showMessage(Gtk::Label& label, const std::string& text, FieldState state) {
  label.set_text(text);
  label.set_visible(!text.empty());
  // Both classes go first, so a message that turns from error to ok does not keep the old look.
  label.remove_css_class("error");
  label.remove_css_class("success");
  if (state == FieldState::error) label.add_css_class("error");
  if (state == FieldState::ok) label.add_css_class("success");
}
}  // namespace

LoginPlaceholder::LoginPlaceholder(std::shared_ptr<LoginModel> model)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 12), model_(std::move(model)) {
  add_css_class("quorix-screen");
  set_valign(Gtk::Align::CENTER);
  set_halign(Gtk::Align::CENTER);
  set_size_request(360, -1);

  title_.set_text("Вход в Quorix");
  title_.add_css_class("title-2");
  append(title_);
  note_.set_wrap(true);
  note_.set_max_width_chars(48);
  note_.set_text(model_->note());
  note_.set_visible(!model_->note().empty());
  append(note_);

  email_.set_placeholder_text("Рабочая почта");
  email_.set_input_purpose(Gtk::InputPurpose::EMAIL);
  email_.signal_changed().connect([this] {
    if (!updating_) model_->emailEdited(email_.get_text());
  });
  email_.signal_activate().connect([this] { model_->submitEmail(); });
  submit_.set_label("Получить код");
  submit_.signal_clicked().connect([this] { model_->submitEmail(); });
  emailStep_.append(email_);
  emailStep_.append(emailMessage_);
  emailStep_.append(submit_);
  append(emailStep_);

  code_.set_placeholder_text("Код из письма");
  code_.set_max_length(6);
  code_.set_input_purpose(Gtk::InputPurpose::DIGITS);
  code_.signal_changed().connect([this] {
    if (updating_) return;
    std::string digits;
    // Non-digits are dropped before counting: 12-345 becomes 12345, five digits, and is not
    // submitted. The sixth digit submits the code without a button.
    for (char c : std::string(code_.get_text()))
      if (c >= '0' && c <= '9') digits += c;
    model_->setCode(digits);
    if (digits.size() == 6) model_->submitCode(digits);
  });
  resend_.set_label("Отправить ещё раз");
  resend_.signal_clicked().connect([this] { model_->submitEmail(); });
  other_.set_label("Другая почта");
  other_.signal_clicked().connect([this] { model_->otherEmail(); });
  codeStep_.append(sentTo_);
  codeStep_.append(code_);
  codeStep_.append(codeMessage_);
  codeStep_.append(countdown_);
  codeStep_.append(resend_);
  codeStep_.append(other_);
  append(codeStep_);

  model_->changed.connect(sigc::mem_fun(*this, &LoginPlaceholder::update));
  signal_map().connect([this] { email_.grab_focus(); });
  codeStep_.signal_map().connect([this] { code_.grab_focus(); });
  // Runs again when otherEmail brings this step back, returning the keyboard to the address.
  emailStep_.signal_map().connect([this] { email_.grab_focus(); });
  // The signal reports later changes only, so the state the model already has is drawn here.
  update();
}

void LoginPlaceholder::update() {
  updating_ = true;
  const auto& m = *model_;
  bool emailStep = m.step() == LoginModel::Step::email;
  emailStep_.set_visible(emailStep);
  codeStep_.set_visible(!emailStep);
  // Equal text is left alone, since set_text would move the caret while the operator types.
  if (std::string(email_.get_text()) != m.email()) email_.set_text(m.email());
  showMessage(emailMessage_, m.emailMessage(), m.emailState());
  submit_.set_sensitive(!m.busy());
  sentTo_.set_text("Код отправлен на " + m.email());
  if (std::string(code_.get_text()) != m.code()) code_.set_text(m.code());
  code_.set_sensitive(!m.busy());
  showMessage(codeMessage_, m.codeMessage(), m.codeState());
  // At 60 the countdown shows and the button is hidden; at 0 or below they swap.
  bool canResend = m.resendLeft() < 1;
  countdown_.set_text("Отправить ещё раз через " + std::to_string(m.resendLeft()) + " с");
  countdown_.set_visible(!canResend);
  resend_.set_visible(canResend);
  updating_ = false;
}

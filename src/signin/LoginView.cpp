#include "signin/LoginView.h"

#include "BuildConfig.h"
#include "platform/core/MainLoop.h"
#include "platform/core/UrlLauncher.h"
#include "service/API.h"
#include "ui/Accessible.h"
#include "ui/Fonts.h"
#include "ui/Style.h"
#include "ui/Text.h"

using ui::Color;
using ui::Weight;

namespace {
constexpr double kEmailFocusDelay = 0.1;

// Puts the model's address into the field, keeping the caret where the operator left it.
void syncText(Gtk::Entry& entry, const std::string& value) {
  std::string shown = entry.get_text();
  if (shown == value) return;
  int caret = entry.get_position();
  int removed = static_cast<int>(g_utf8_strlen(shown.c_str(), -1) - g_utf8_strlen(value.c_str(), -1));
  entry.set_text(value);
  entry.set_position(std::max(0, caret - std::max(0, removed)));
}
}  // namespace

LoginView::LoginView(std::shared_ptr<LoginModel> model, std::shared_ptr<UrlLauncher> urls)
    : model_(std::move(model)),
      urls_(std::move(urls)),
      register_("Зарегистрироваться", Color::ink, [this] { openRegistration(); }),
      getCode_("Получить код", false, true, [this] { model_->submitEmail(); }),
      code_(6, {[this] { return model_->code(); }, [this](const std::string& code) { model_->setCode(code); }},
            false, FieldState::normal, [this](const std::string& code) { model_->submitCode(code); }),
      resend_("Отправить ещё раз", Color::ink, [this] { model_->submitEmail(); }),
      other_("Другая почта", Color::muted, [this] { model_->otherEmail(); }) {
  // The e-mail step.
  ui::text(emailTitle_, "Вход", 24, Weight::bold, Color::ink);
  emailStep_.append(emailTitle_);
  ui::text(note_, model_->note(), 14, Weight::regular, Color::muted);
  note_.set_visible(!model_->note().empty());
  ui::a11y::liveRegion(note_);  // why the operator is back here («Сеанс завершён…»)
  emailStep_.append(note_);

  email_.add_css_class("quorix-field");
  email_.set_placeholder_text("Почта");
  ui::a11y::name(email_, "Почта");
  ui::a11y::describe(email_, "Вход в Quorix. Адрес, на который придёт код для входа");
  email_.set_input_purpose(Gtk::InputPurpose::EMAIL);
  email_.set_input_hints(Gtk::InputHints::NO_SPELLCHECK | Gtk::InputHints::NO_EMOJI);
  email_.set_has_frame(false);
  email_.set_size_request(-1, 50);
  ui::setFont(email_, 16, Weight::regular);
  // Every change of the address runs the edit handling, the model's own cleaning included:
  // that is what clears an error once a typed space has been taken out.
  connections_ += email_.signal_changed().connect([this] { model_->emailEdited(email_.get_text()); });
  // Return submits whatever `busy` is.
  connections_ += email_.signal_activate().connect([this] { model_->submitEmail(); });
  emailStep_.append(email_);

  ui::text(emailMessage_, "", 14, Weight::regular, Color::danger);
  ui::a11y::liveRegion(emailMessage_);
  emailStep_.append(emailMessage_);

  ui::text(newUser_, "Новый пользователь?", 14, Weight::regular, Color::muted);
  newUser_.set_halign(Gtk::Align::START);
  newUser_.set_wrap(false);
  registerRow_.set_valign(Gtk::Align::CENTER);
  registerRow_.append(newUser_);
  registerRow_.append(register_);
  emailStep_.append(registerRow_);
  ui::text(registerHint_, "Регистрация откроется на сайте. Потом войдите здесь по почте.", 13, Weight::regular,
           Color::muted);
  emailStep_.append(registerHint_);
  ui::a11y::describe(register_, "Регистрация откроется на сайте. Потом войдите здесь по почте.");

  getCode_.set_margin_top(4);
  emailStep_.append(getCode_);
  ui::text(passwordHint_, "Пароль не нужен: пришлём код на почту, затем вы зададите ПИН-код для этого компьютера.", 13,
           Weight::regular, Color::muted);
  emailStep_.append(passwordHint_);
  ui::a11y::describe(getCode_, "Пароль не нужен: пришлём код на почту, затем вы зададите ПИН-код для этого компьютера.");
  connections_ += emailStep_.signal_map().connect(sigc::mem_fun(*this, &LoginView::focusEmailSoon));
  connections_ += emailStep_.signal_unmap().connect([this] {
    if (focusTimer_) focusTimer_->cancel();
  });
  column_.append(emailStep_);

  // The code step.
  ui::text(codeTitle_, "Код из письма", 24, Weight::bold, Color::ink);
  codeStep_.append(codeTitle_);
  chip_.add_css_class("quorix-chip");
  chip_.set_xalign(0);
  chip_.set_ellipsize(Pango::EllipsizeMode::END);
  ui::setFont(chip_, 15, Weight::regular);
  codeStep_.append(chip_);
  ui::text(sentHint_, "Отправили код из 6 цифр — он и в теме письма.", 14, Weight::regular, Color::muted);
  codeStep_.append(sentHint_);
  code_.set_halign(Gtk::Align::CENTER);
  codeStep_.append(code_);
  ui::text(codeMessage_, "", 14, Weight::regular, Color::danger);
  ui::a11y::liveRegion(codeMessage_);
  codeStep_.append(codeMessage_);
  progress_.set_halign(Gtk::Align::CENTER);
  codeStep_.append(progress_);

  ui::text(countdown_, "", 14, Weight::regular, Color::muted);
  ui::a11y::describe(other_, "Вернуться к вводу почты");
  countdown_.set_wrap(false);
  resendRow_.set_valign(Gtk::Align::CENTER);
  resendRow_.append(resend_);
  resendRow_.append(countdown_);
  resendRow_.append(other_);
  codeStep_.append(resendRow_);
  std::string sender = "Письмо от ";
  sender += buildconfig::kMailFrom;
  sender += ". Нет во «Входящих» — загляните в «Спам».";
  ui::text(sender_, sender, 13, Weight::regular, Color::muted);
  codeStep_.append(sender_);
  column_.append(codeStep_);

  setContent(column_);
  connections_ += model_->changed.connect(sigc::mem_fun(*this, &LoginView::update));
  update();
}

LoginView::~LoginView() {
  if (focusTimer_) focusTimer_->cancel();
}

void LoginView::update() {
  const LoginModel& m = *model_;
  bool emailStep = m.step() == LoginModel::Step::email;
  emailStep_.set_visible(emailStep);
  codeStep_.set_visible(!emailStep);

  syncText(email_, m.email());
  ui::setStateClass(email_, m.emailState());
  emailMessage_.set_text(m.emailMessage());
  emailMessage_.set_visible(!m.emailMessage().empty());
  registerRow_.set_visible(m.notFound());
  registerHint_.set_visible(m.notFound());
  getCode_.setBusy(m.busy());
  getCode_.setDisabled(m.email().empty());

  chip_.set_text(m.email());
  code_.setAccessibleName(m.email().empty() ? "Код из письма, 6 цифр" : "Код из письма на " + m.email() + ", 6 цифр");
  code_.update(m.codeState());
  codeMessage_.set_text(m.codeMessage());
  codeMessage_.set_visible(!m.codeMessage().empty());
  bool accepted = m.codeState() == FieldState::ok;
  codeMessage_.remove_css_class(ui::colorClass(accepted ? Color::danger : Color::greenText));
  codeMessage_.add_css_class(ui::colorClass(accepted ? Color::greenText : Color::danger));
  progress_.set_visible(m.busy());
  progress_.set_spinning(m.busy());
  bool canResend = m.resendLeft() < 1;
  resend_.set_visible(canResend);
  countdown_.set_visible(!canResend);
  countdown_.set_text("Отправить ещё раз через " + std::to_string(m.resendLeft()) + " с");
}

// Each time the e-mail step is shown (also after "Другая почта") the field takes the keyboard.
void LoginView::focusEmailSoon() {
  if (focusTimer_) focusTimer_->cancel();
  focusTimer_ = MainLoop::current().after(kEmailFocusDelay, [this] { email_.grab_focus(); });
}

void LoginView::openRegistration() {
  if (urls_) urls_->open(api::base().appending("register"));
}

/*
 * Draws the two steps of the e-mail sign-in and turns the operator's actions into calls on the
 * shared LoginModel. The model's changed signal brings control back to update, which redraws both
 * steps from the model's getters. A typed address makes a round trip: the entry reports it, the
 * model may clean it, and syncText writes the result back. A timer gives the address field the
 * keyboard shortly after its step appears.
 */
#include "signin/LoginView.h"

#include <glib/gi18n.h>

#include "BuildConfig.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Translation.h"
#include "platform/core/UrlLauncher.h"
#include "service/API.h"
#include "ui/Accessible.h"
#include "ui/Style.h"
#include "ui/Template.h"

using ui::Color;

namespace {
constexpr double kEmailFocusDelay = 0.1;

// Puts the model's address into the field, keeping the caret where the operator left it.
void syncText(Gtk::Entry& entry, const std::string& value) {
  std::string shown = entry.get_text();
  // Writing the text makes the entry emit its changed signal again, so a field that already
  // matches is left alone.
  if (shown == value) return;
  int caret = entry.get_position();
  // GTK counts the caret in characters, not bytes. For "ab c" with the caret at 3 and the value
  // "abc", removed is 1 and the caret goes to 2. A longer value makes removed negative, and the
  // caret keeps its number.
  int removed = static_cast<int>(g_utf8_strlen(shown.c_str(), -1) - g_utf8_strlen(value.c_str(), -1));
  entry.set_text(value);
  entry.set_position(std::max(0, caret - std::max(0, removed)));
}
}  // namespace

// The template is a temporary that lives until the private constructor returns, so the widgets are
// looked up there and kept as references.
LoginView::LoginView(std::shared_ptr<LoginModel> model, std::shared_ptr<UrlLauncher> urls)
    : LoginView(ui::Template("ui/login.ui"), std::move(model), std::move(urls)) {}

// The class declares model_ first, so it is set before the digit field and the buttons whose
// callbacks read it. A resend takes the same path as the first request: both call submitEmail.
LoginView::LoginView(const ui::Template& parts, std::shared_ptr<LoginModel> model, std::shared_ptr<UrlLauncher> urls)
    : model_(std::move(model)),
      urls_(std::move(urls)),
      emailStep_(parts.get<Gtk::Box>("email-step")),
      note_(parts.get<Gtk::Label>("note")),
      emailMessage_(parts.get<Gtk::Label>("email-message")),
      registerHint_(parts.get<Gtk::Label>("register-hint")),
      email_(parts.get<Gtk::Entry>("email")),
      register_(_("Зарегистрироваться"), Color::ink, [this] { openRegistration(); }),
      getCode_(_("Получить код"), false, true, [this] { model_->submitEmail(); }),
      codeStep_(parts.get<Gtk::Box>("code-step")),
      chip_(parts.get<Gtk::Label>("chip")),
      codeMessage_(parts.get<Gtk::Label>("code-message")),
      countdown_(parts.get<Gtk::Label>("countdown")),
      code_(6, {[this] { return model_->code(); }, [this](const std::string& code) { model_->setCode(code); }},
            false, FieldState::normal, [this](const std::string& code) { model_->submitCode(code); }),
      progress_(parts.get<Gtk::Spinner>("progress")),
      resend_(_("Отправить ещё раз"), Color::ink, [this] { model_->submitEmail(); }),
      other_(_("Другая почта"), Color::muted, [this] { model_->otherEmail(); }) {
  // The e-mail step.
  note_.set_text(model_->note());
  note_.set_visible(!model_->note().empty());
  ui::a11y::liveRegion(note_);
  // Here rather than in the template: after a message has stood in for it (GTK 4.8) the field
  // gets this one back.
  ui::a11y::describe(email_, _("Вход в Quorix. Адрес, на который придёт код для входа"));
  // Every change of the address runs the edit handling, the model's own cleaning included:
  // that is what clears an error once a typed space has been taken out.
  connections_ += email_.signal_changed().connect([this] { model_->emailEdited(email_.get_text()); });
  // Return submits whatever `busy` is.
  connections_ += email_.signal_activate().connect([this] { model_->submitEmail(); });
  ui::a11y::liveRegion(emailMessage_);

  registerRow_.set_valign(Gtk::Align::CENTER);
  registerRow_.append(parts.get<Gtk::Label>("new-user"));
  registerRow_.append(register_);
  emailStep_.insert_child_after(registerRow_, emailMessage_);
  ui::a11y::describe(register_, _("Регистрация откроется на сайте. Потом войдите здесь по почте."));
  getCode_.set_margin_top(4);
  emailStep_.insert_child_after(getCode_, registerHint_);
  ui::a11y::describe(getCode_, _("Пароль не нужен: пришлём код на почту, затем вы зададите ПИН-код для этого компьютера."));
  connections_ += emailStep_.signal_map().connect(sigc::mem_fun(*this, &LoginView::focusEmailSoon));
  // A step hidden before the delay is over must not pull the keyboard to its entry.
  connections_ += emailStep_.signal_unmap().connect([this] {
    if (focusTimer_) focusTimer_->cancel();
  });

  // The code step.
  code_.set_halign(Gtk::Align::CENTER);
  codeStep_.insert_child_after(code_, parts.get<Gtk::Label>("sent-hint"));
  ui::a11y::liveRegion(codeMessage_);
  ui::a11y::describe(other_, _("Вернуться к вводу почты"));
  resendRow_.set_valign(Gtk::Align::CENTER);
  resendRow_.append(resend_);
  resendRow_.append(countdown_);
  resendRow_.append(other_);
  codeStep_.insert_child_after(resendRow_, progress_);
  parts.get<Gtk::Label>("sender").set_text(
      i18n::fill(_("Письмо от {}. Нет во «Входящих» — загляните в «Спам»."), {buildconfig::kMailFrom}));

  setContent(parts.get<Gtk::Box>("column"));
  connections_ += model_->changed.connect(sigc::mem_fun(*this, &LoginView::update));
  // The signal reports later changes only, so the first picture is drawn by hand.
  update();
}

LoginView::~LoginView() {
  // The timer's callback holds a bare pointer to this view and must not run once the view is gone.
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
  // This covers the button but not Return, which still reaches submitEmail with an empty address.
  getCode_.setDisabled(m.email().empty());

  chip_.set_text(m.email());
  code_.setAccessibleName(m.email().empty() ? _("Код из письма, 6 цифр") : i18n::fill(_("Код из письма на {}, 6 цифр"), {m.email()}));
  code_.update(m.codeState());
  codeMessage_.set_text(m.codeMessage());
  codeMessage_.set_visible(!m.codeMessage().empty());
  bool accepted = m.codeState() == FieldState::ok;
  // The opposite colour comes off first, or the label would carry both classes after going from an
  // error to an accepted code.
  codeMessage_.remove_css_class(ui::colorClass(accepted ? Color::danger : Color::greenText));
  codeMessage_.add_css_class(ui::colorClass(accepted ? Color::greenText : Color::danger));
  progress_.set_visible(m.busy());
  progress_.set_spinning(m.busy());
  // The link and the countdown take turns: at 1 the countdown still shows, at 0 the link replaces
  // it.
  bool canResend = m.resendLeft() < 1;
  resend_.set_visible(canResend);
  countdown_.set_visible(!canResend);
  countdown_.set_text(i18n::fill(_("Отправить ещё раз через {} с"), {std::to_string(m.resendLeft())}));
}

// Each time the e-mail step is shown (also after "Другая почта") the field takes the keyboard.
void LoginView::focusEmailSoon() {
  // Cancelling the earlier timer leaves a single pending focus when the step is shown again
  // quickly.
  if (focusTimer_) focusTimer_->cancel();
  focusTimer_ = MainLoop::current().after(kEmailFocusDelay, [this] { email_.grab_focus(); });
}

void LoginView::openRegistration() {
  // Without a launcher the link does nothing.
  if (urls_) urls_->open(api::base().appending("register"));
}

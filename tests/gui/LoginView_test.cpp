// The sign-in screen on real widgets, following its model through the service's replies.
#include "signin/LoginView.h"

#include <gtest/gtest.h>

#include "BuildConfig.h"
#include "signin/rules/SignInNotes.h"
#include "store/Prefs.h"
#include "support/Language.h"
#include "support/ManualLoop.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedService.h"
#include "support/Widgets.h"

namespace {

using nlohmann::json;
using ui::Color;
using widgets::paletteRgb;
using widgets::shows;

// A test that expects a request scripts its reply under one of these paths before the action that
// sends it, so the answer is ready when the request arrives.
const std::string kEmailPath = "/api/app/login/email";
const std::string kCodePath = "/api/app/login/code";

// Joins a real view to a scripted loopback service and a loop driven by hand. An action on a
// widget sends a request, reply() waits for the answer to come back to the loop, and
// loop_->advance() moves the clock by seconds without real waiting.
class LoginViewTest : public testing::Test {
 protected:
  // The loop and the server preference are set before any view exists, so whatever show() builds
  // later talks to service_ and runs on loop_.
  void SetUp() override {
    loopback::isolateProxySettings();
    loop_ = ManualLoop::install();
    prefs::domain().set("server", service_.origin());
    // The tests count on a blank address field at the start, so an address kept from an earlier
    // run is removed.
    prefs::domain().remove("email");
  }
  void TearDown() override {
    // shown_ was built on *view_, so it goes before the view. The pump afterwards runs what their
    // destruction left queued.
    shown_.reset();
    view_.reset();
    pumpPending();
  }
  // Builds the view around a new model and puts it in a window. The login callback keeps only the
  // token, so a test can compare logins_ with the tokens it scripted.
  LoginView& show(const std::string& note = "") {
    view_ = std::make_unique<LoginView>(LoginModel::create(note, [this](const std::string& token, const std::string&) {
      logins_.push_back(token);
    }), urls_);
    shown_ = std::make_unique<widgets::Shown>(*view_);
    return *view_;
  }
  LoginModel& model() { return *view_->model(); }
  // Inserts at the cursor as keystrokes would, where set_text would replace the whole content.
  // insert_text takes -1 as "the whole string" and moves `position` past the new text, which is
  // where the cursor is then put.
  void type(Gtk::Editable& editable, const std::string& text) {
    int position = editable.get_position();
    editable.insert_text(text, -1, position);
    editable.set_position(position);
  }
  // Whether the keyboard goes to `widget` or a part of it.
  bool hasKeyboard(Gtk::Widget& widget) {
    // A GTK 4 entry passes the focus to a text widget inside it, so comparing with the entry alone
    // would miss it; the ancestor check covers that case.
    auto* focus = shown_->window().get_focus();
    return focus && (focus == &widget || focus->is_ancestor(widget));
  }
  // A failed ASSERT returns from this helper only, and the test that called it goes on to its next
  // check.
  void reply() { ASSERT_TRUE(loop_->waitForPost()) << "no reply from the loopback service"; }
  // To the code step with "operator@example.com".
  void toCodeStep(const json& reply = {{"challenge", "ch-1"}}) {
    // The reply is scripted first because Return sends the request. The step is checked at the
    // end, so a failure to get there is reported here and not only by the later checks.
    service_.answer(kEmailPath, 200, reply);
    view_->emailEntry().set_text("operator@example.com");
    widgets::pressReturn(view_->emailEntry());
    // The parameter `reply` hides the method of the same name, hence `this->`.
    this->reply();
    ASSERT_EQ(model().step(), LoginModel::Step::code);
  }

  // Declared first and so destroyed last: members go in reverse order, and the service outlives
  // the view and the model that call it.
  ScriptedService service_;
  std::shared_ptr<ManualLoop> loop_;
  // Stays null unless a test puts a launcher in.
  std::shared_ptr<UrlLauncher> urls_;  // where the registration page goes
  std::unique_ptr<LoginView> view_;
  std::unique_ptr<widgets::Shown> shown_;
  // One token for each finished sign-in, in order, so comparing the whole vector also checks how
  // many times the callback ran.
  std::vector<std::string> logins_;
};

TEST_F(LoginViewTest, EmailStepShowsTheNoteOnlyWhenGiven) {
  for (std::string note : {"", "Сессия закончилась — войдите снова"}) {
    auto& view = show(note);
    EXPECT_TRUE(shows(view, "Вход"));
    EXPECT_TRUE(shows(view, "Пароль не нужен: пришлём код на почту, затем вы зададите ПИН-код для этого компьютера."));
    EXPECT_FALSE(shows(view, "Код из письма"));
    if (!note.empty()) {
      EXPECT_TRUE(shows(view, note));
      EXPECT_EQ(widgets::textColor(*widgets::label(view, note)), paletteRgb(Color::muted));
    }
    // The count catches a stray label that no text check would name. Without a note the five texts
    // are the word mark, title, button, hint and placeholder; the note makes six.
    EXPECT_EQ(widgets::shownTexts(view).size(), note.empty() ? 5u : 6u) << note;  // word mark, title, note, button, hint, placeholder
    // Called by hand so that the second pass starts with no view. The fixture's own call after the
    // test then finds both pointers empty and only pumps.
    TearDown();
  }
}

TEST_F(LoginViewTest, EmptyAddressDisablesTheButtonButReturnStillChecks) {
  auto& view = show();
  EXPECT_FALSE(view.getCodeButton().get_sensitive());
  EXPECT_EQ(std::string(view.emailEntry().get_placeholder_text()), "Почта");
  // The button is disabled on an empty field, so Return is the way left to reach the address check
  // and its message.
  widgets::pressReturn(view.emailEntry());
  EXPECT_TRUE(shows(view, "Проверьте адрес почты"));
  EXPECT_EQ(widgets::textColor(*widgets::label(view, "Проверьте адрес почты")), paletteRgb(Color::danger));
  EXPECT_TRUE(view.emailEntry().has_css_class("quorix-error"));
  // The address is checked before anything is sent: the service has seen no request.
  EXPECT_TRUE(service_.seen().empty());

  // Typing clears the error; spaces vanish as they are typed; the button wakes up.
  type(view.emailEntry(), "op erator@exa mple.com ");
  // Three spaces go, one in the name, one in the domain and one at the end, and the model has to
  // hold the same text as the field.
  EXPECT_EQ(std::string(view.emailEntry().get_text()), "operator@example.com");
  EXPECT_EQ(model().email(), "operator@example.com");
  EXPECT_FALSE(shows(view, "Проверьте адрес почты"));
  EXPECT_FALSE(view.emailEntry().has_css_class("quorix-error"));
  EXPECT_TRUE(view.getCodeButton().get_sensitive());
}

TEST_F(LoginViewTest, RequestRunningShowsTheSpinnerAndKeepsTheFieldEditable) {
  auto& view = show();
  service_.answer(kEmailPath, 200, {{"challenge", "c"}});
  view.emailEntry().set_text("operator@example.com");
  ASSERT_TRUE(widgets::press(view.getCodeButton()));
  // The answer takes effect only when reply() lets it in, so the state between request and answer
  // can be checked here without a race.
  EXPECT_TRUE(view.getCodeButton().busy());
  EXPECT_TRUE(widgets::showing(view.getCodeButton().spinner()));
  EXPECT_FALSE(view.getCodeButton().get_sensitive());
  EXPECT_TRUE(view.emailEntry().get_sensitive());
  EXPECT_TRUE(view.emailEntry().get_editable());
  reply();
  EXPECT_TRUE(shows(view, "Код из письма"));
}

TEST_F(LoginViewTest, UnknownAddressOffersRegistrationUntilTheNextEdit) {
  auto launcher = std::make_shared<RecordingLauncher>();
  // show() hands urls_ to the view as it builds it, so the launcher has to be in place first.
  urls_ = launcher;
  auto& view = show();
  service_.answer(kEmailPath, 404, ScriptedService::error("not_found", "Пользователь не найден"));
  view.emailEntry().set_text("nobody@example.com");
  widgets::pressReturn(view.emailEntry());
  reply();
  const std::string hint = "Регистрация откроется на сайте. Потом войдите здесь по почте.";
  EXPECT_TRUE(shows(view, "Такой почты нет в Quorix"));
  EXPECT_TRUE(shows(view, "Новый пользователь?"));
  EXPECT_TRUE(shows(view, hint));
  EXPECT_TRUE(view.emailEntry().has_css_class("quorix-error"));
  // The pointer is used again after the edit below, which relies on the view hiding this button
  // and not destroying it.
  auto* registration = widgets::button(view, "Зарегистрироваться");
  ASSERT_NE(registration, nullptr);
  ASSERT_TRUE(widgets::showing(*registration));
  ASSERT_TRUE(widgets::press(*registration));
  // Comparing the whole list also shows that one press opens one page. The address follows the
  // configured server, here the loopback origin.
  EXPECT_EQ(launcher->opened, std::vector<std::string>{service_.origin() + "/register"});

  // One more letter is enough to take back the error, the question, the hint and the button
  // together.
  type(view.emailEntry(), "m");
  EXPECT_FALSE(shows(view, "Такой почты нет в Quorix"));
  EXPECT_FALSE(shows(view, "Новый пользователь?"));
  EXPECT_FALSE(shows(view, hint));
  EXPECT_FALSE(widgets::showing(*registration));
}

TEST_F(LoginViewTest, CodeStepCountsDownToTheResendLink) {
  auto& view = show("Сессия закончилась — войдите снова");
  toCodeStep();  // no resend_after: 60 seconds
  EXPECT_TRUE(shows(view, "Код из письма"));
  EXPECT_FALSE(shows(view, "Вход"));
  EXPECT_FALSE(shows(view, "Сессия закончилась — войдите снова"));
  EXPECT_TRUE(shows(view, "operator@example.com"));  // the chip
  EXPECT_TRUE(shows(view, "Отправили код из 6 цифр — он и в теме письма."));
  EXPECT_TRUE(shows(view, std::string("Письмо от ") + buildconfig::kMailFrom +
                              ". Нет во «Входящих» — загляните в «Спам»."));
  // The link is part of the view even while the countdown hides it, so it can be looked up now and
  // followed through the ticks.
  auto* resend = widgets::button(view, "Отправить ещё раз");
  ASSERT_NE(resend, nullptr);
  struct Tick {
    double advance;
    const char* countdown;  // nullptr: the link instead
  };
  // Each advance adds to the ones before: 0, 1, 59 and 60 seconds have passed at the four checks,
  // which leaves 60, 59 and 1 on the countdown and then the link.
  for (const Tick& t : {Tick{0, "Отправить ещё раз через 60 с"}, Tick{1, "Отправить ещё раз через 59 с"},
                        Tick{58, "Отправить ещё раз через 1 с"}, Tick{1, nullptr}}) {
    loop_->advance(t.advance);
    if (t.countdown) {
      EXPECT_TRUE(shows(view, t.countdown)) << t.countdown;
      EXPECT_FALSE(widgets::showing(*resend));
    } else {
      EXPECT_TRUE(widgets::showing(*resend));
      // At the sixtieth second the link takes the countdown's place, so a text with 0 must not
      // appear.
      EXPECT_FALSE(shows(view, "Отправить ещё раз через 0 с"));
    }
  }
  // The link asks again; the reply's resend_after restarts the countdown.
  service_.answer(kEmailPath, 200, {{"challenge", "ch-2"}, {"resend_after", 30}});
  ASSERT_TRUE(widgets::press(*resend));
  reply();
  EXPECT_TRUE(shows(view, "Отправить ещё раз через 30 с"));
}

TEST_F(LoginViewTest, CodeMessagesAndProgressFollowTheSubmission) {
  auto& view = show();
  toCodeStep({{"challenge", "ch-1"}, {"resend_after", 0}});
  auto& field = view.codeField();
  // Scripted before the digits go in, since filling the field sends the code with no button
  // pressed.
  service_.answer(kCodePath, 400, ScriptedService::error("code_invalid", "Неверный код"));
  field.input().set_text("123456");  // the sixth digit submits
  ASSERT_TRUE(model().busy());
  auto spinners = widgets::findAll<Gtk::Spinner>(view);
  // It does not matter which spinner it is, as long as one is both on screen and turning. The same
  // list serves again after the reply, when none may show.
  EXPECT_TRUE(std::any_of(spinners.begin(), spinners.end(), [](auto* s) { return widgets::showing(*s) && s->get_spinning(); }));
  reply();
  ASSERT_TRUE(shows(view, "Неверный код"));
  EXPECT_EQ(widgets::textColor(*widgets::label(view, "Неверный код")), paletteRgb(Color::danger));
  // A refused code is cleared away, so the next six digits make a new submission.
  EXPECT_EQ(std::string(field.input().get_text()), "");
  EXPECT_EQ(field.state(), FieldState::error);
  EXPECT_FALSE(std::any_of(spinners.begin(), spinners.end(), [](auto* s) { return widgets::showing(*s); }));

  service_.answer(kCodePath, 200, {{"token", "tok"}, {"user", {{"email", "operator@example.com"}}}});
  field.input().set_text("654321");
  reply();
  ASSERT_TRUE(shows(view, "Код верный"));
  EXPECT_EQ(widgets::textColor(*widgets::label(view, "Код верный")), paletteRgb(Color::greenText));
  EXPECT_EQ(field.state(), FieldState::ok);
  // The login callback is looked for only after another 0.4 seconds on the test clock, not
  // together with the success message.
  loop_->advance(0.4);
  EXPECT_EQ(logins_, std::vector<std::string>{"tok"});
}

TEST_F(LoginViewTest, FocusComesAMomentAfterEachStepIsShown) {
  auto& view = show();
  // Showing the window may already have put the keyboard in the field, and then the timed focus
  // below would prove nothing.
  shown_->dropFocus();
  loop_->advance(0.09);
  EXPECT_FALSE(hasKeyboard(view.emailEntry()));
  // Brings the total to 0.11 seconds. With no focus at 0.09, the delay is held between those two
  // values.
  loop_->advance(0.02);
  EXPECT_TRUE(hasKeyboard(view.emailEntry()));

  toCodeStep();
  loop_->advance(0.14);
  EXPECT_FALSE(view.codeField().input().is_focus());
  // The code step waits longer: nothing at 0.14 seconds, focus by 0.16.
  loop_->advance(0.02);
  EXPECT_TRUE(view.codeField().input().is_focus());

  // "Другая почта" goes back with the address kept and focuses the field again.
  ASSERT_TRUE(widgets::press(*widgets::button(view, "Другая почта")));
  EXPECT_TRUE(shows(view, "Вход"));
  EXPECT_EQ(std::string(view.emailEntry().get_text()), "operator@example.com");
  // The address is the same, but the mark of an accepted one must not survive the way back, since
  // it will be asked about again.
  EXPECT_FALSE(view.emailEntry().has_css_class("quorix-ok"));
  loop_->advance(0.1);
  EXPECT_TRUE(hasKeyboard(view.emailEntry()));
}

TEST_F(LoginViewTest, AcceptedAddressIsGreenUntilTheOperatorGoesBack) {
  auto& view = show();
  toCodeStep();
  EXPECT_TRUE(view.emailEntry().has_css_class("quorix-ok"));
  ASSERT_TRUE(widgets::press(*widgets::button(view, "Другая почта")));
  EXPECT_FALSE(view.emailEntry().has_css_class("quorix-ok"));
}

// The notes and messages of the sign-in in the operator's language; what the service says
// itself is shown as it comes.
TEST_F(LoginViewTest, TheMessagesAreInTheOperatorsLanguage) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    // Made before show(), so the view builds its labels in this language. say(russian, english)
    // then gives the text expected in this pass.
    InLanguage say(language);
    // The pass before ended in a full sign-in. An address remembered from it would fill the field,
    // and Return would then not bring up the message about a wrong address.
    prefs::domain().remove("email");
    auto& view = show(signin::kNoteSessionOver);
    EXPECT_TRUE(shows(view, say("Сессия закончилась — войдите снова", "Your session has ended. Sign in again")));

    widgets::pressReturn(view.emailEntry());
    EXPECT_TRUE(shows(view, say("Проверьте адрес почты", "Check the email address")));

    service_.answer(kEmailPath, 404, ScriptedService::error("not_found", "Пользователь не найден"));
    view.emailEntry().set_text("nobody@example.com");
    widgets::pressReturn(view.emailEntry());
    reply();
    EXPECT_TRUE(shows(view, say("Такой почты нет в Quorix", "There is no such email in Quorix")));

    // The two errors are treated differently. The 404 above gets the program's own text in the
    // operator's language, while the 429 message stays in the service's Russian in both passes.
    service_.answer(kEmailPath, 429, ScriptedService::error("too_many", "Слишком много запросов"));
    // The address was not edited after the 404, so this also shows that Return can ask again about
    // the same one.
    widgets::pressReturn(view.emailEntry());
    reply();
    EXPECT_TRUE(shows(view, "Слишком много запросов"));

    toCodeStep({{"challenge", "ch-1"}, {"resend_after", 0}});
    service_.answer(kCodePath, 200, {{"token", "tok"}, {"user", {{"email", "operator@example.com"}}}});
    view.codeField().input().set_text("654321");
    reply();
    EXPECT_TRUE(shows(view, say("Код верный", "The code is correct")));
  }
}

}  // namespace

// The PIN screen on real widgets, following its model through create, confirm and unlock.
#include "signin/PinView.h"

#include <gtest/gtest.h>
#include <gtkmm/switch.h>

#include "store/Pin.h"
#include "store/PrefKeys.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/FakeBiometrics.h"
#include "support/Language.h"
#include "support/ManualLoop.h"
#include "support/SignedIn.h"
#include "support/Widgets.h"

namespace {

using Mode = PinModel::Mode;
using ui::Color;
using widgets::paletteRgb;
using widgets::shows;

// The subtitle expected whenever a PIN is being created, and on unlock when no email is stored;
// with an email stored, unlock shows the address in its place.
const std::string kExplanation = "4 цифры — чтобы открыть Quorix на этом компьютере без почты";

// Each test builds a PinView over a new PinModel through show(), then acts on the real widgets.
// The model's callbacks and the beep only raise counters. Delays pass when the test advances
// loop_, and results from a worker are taken in with waitForPost(), so neither depends on the wall
// clock.
class PinViewTest : public testing::Test {
 protected:
  // The loop goes in before a view exists, so the delays the screen asks for are under the test's
  // control. The email goes because the unlock subtitle depends on it.
  void SetUp() override {
    loop_ = ManualLoop::install();
    SignedIn::forget();
    prefs::domain().remove("email");
  }
  // shown_ was built on *view_, so it goes first. Draining and pumping then finish work still
  // queued before the next view is built. Some tests call this by hand and it runs again at the
  // end; resetting an empty pointer does nothing.
  void TearDown() override {
    shown_.reset();
    view_.reset();
    loop_->drain();
    pumpPending();
  }
  // Puts a new model and view on show. The counters are not reset here, so they add up over
  // several calls in one test. The lambdas capture the fixture, which outlives the view because
  // TearDown destroys the view first.
  PinView& show(bool unlock, bool biometrics = false) {
    biometrics_ = std::make_shared<FakeBiometrics>(biometrics, FakeBiometrics::Replies::dropped);
    Platform platform{.fingerprint = biometrics_, .beep = [this] { ++beeps_; }};
    view_ = std::make_unique<PinView>(
        PinModel::create(unlock, [this] { ++done_; }, [this] { ++forgot_; }, platform));
    shown_ = std::make_unique<widgets::Shown>(*view_);
    return *view_;
  }
  PinModel& model() { return *view_->model(); }
  // Returns the first of the three titles on show, or an empty string when there is none, so a
  // missing title fails the comparison and prints what was found.
  std::string title() {
    for (const char* t : {"Придумайте ПИН-код", "Повторите ПИН-код", "Введите ПИН-код"})
      if (shows(*view_, t)) return t;
    return "";
  }

  std::shared_ptr<ManualLoop> loop_;
  std::shared_ptr<FakeBiometrics> biometrics_;
  std::unique_ptr<PinView> view_;
  std::unique_ptr<widgets::Shown> shown_;
  int done_ = 0, forgot_ = 0, beeps_ = 0;
};

TEST_F(PinViewTest, TitleFollowsTheModeAndEachStepGetsAFreshField) {
  auto& view = show(false);
  EXPECT_EQ(title(), "Придумайте ПИН-код");
  EXPECT_TRUE(shows(view, kExplanation));
  // Kept to compare with the next step's field. Once the step has changed, the old pointer is
  // compared but never followed.
  auto* create = &view.pinField();
  EXPECT_TRUE(create->secure());
  EXPECT_EQ(create->count(), 4);
  EXPECT_EQ(create->get_height(), 40);

  // Setting the text stands in for typing: the fourth digit moves the model on, with no button to
  // press.
  create->input().set_text("1234");
  EXPECT_EQ(title(), "Повторите ПИН-код");
  auto* confirm = &view.pinField();
  EXPECT_NE(confirm, create);
  EXPECT_EQ(std::string(confirm->input().get_text()), "");
  // The two advances bracket the focus delay: no focus 0.14 s after the step, focus by 0.16 s.
  loop_->advance(0.14);
  EXPECT_FALSE(confirm->input().is_focus());
  loop_->advance(0.02);
  EXPECT_TRUE(confirm->input().is_focus());

  // A mismatch: back to creating at once, four red dots for half a second in a new field.
  confirm->input().set_text("1235");
  EXPECT_EQ(title(), "Придумайте ПИН-код");
  const std::string mismatch = "ПИН-коды не совпали. Придумайте ещё раз";
  EXPECT_TRUE(shows(view, mismatch));
  EXPECT_EQ(widgets::textColor(*widgets::label(view, mismatch)), paletteRgb(Color::danger));
  EXPECT_EQ(beeps_, 1);
  auto* again = &view.pinField();
  EXPECT_NE(again, confirm);
  EXPECT_EQ(again->state(), FieldState::error);
  // The model holds on to the rejected digits while the error shows, which is why the new field
  // has four filled cells. Half a second later the field is empty and has the keyboard.
  EXPECT_EQ(model().pin(), "1235");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(again->cell(i).has_css_class("quorix-filled")) << i;
  loop_->advance(0.5);
  EXPECT_EQ(again->state(), FieldState::normal);
  EXPECT_EQ(std::string(again->input().get_text()), "");
  EXPECT_FALSE(again->cell(0).has_css_class("quorix-filled"));
  EXPECT_TRUE(again->input().is_focus());
  EXPECT_TRUE(shows(view, mismatch));  // until the next first entry

  again->input().set_text("2468");
  EXPECT_FALSE(shows(view, mismatch));
  // The field is fetched again, because the first 2468 moved on to the repeat step and "again"
  // belongs to the step before.
  view.pinField().input().set_text("2468");
  while (model().busy()) ASSERT_TRUE(loop_->waitForPost());  // stored on a worker
  EXPECT_EQ(view.pinField().state(), FieldState::ok);
  loop_->advance(0.25);
  EXPECT_EQ(done_, 1);
}

TEST_F(PinViewTest, TheMessageLineKeepsItsHeightWhenEmpty) {
  store::setPin("2468");
  auto& view = show(true);
  auto& line = view.messageLine();
  // A single space keeps one line of text in the label, so it has a height even with nothing to
  // say.
  EXPECT_EQ(std::string(line.get_text()), " ");
  ASSERT_TRUE(widgets::showing(line));
  int empty = line.get_height();
  // The button's top edge, measured from the card, shows whether the message pushes the layout
  // down.
  auto [x, below] = widgets::origin(*widgets::button(view, "Забыли ПИН-код? Войти по почте"), view.card());
  EXPECT_GT(empty, 10);

  view.pinField().input().set_text("0000");
  while (model().busy()) ASSERT_TRUE(loop_->waitForPost());  // compared on a worker
  // The layout must settle with the new text in place before heights and positions are read again.
  shown_->settle();
  EXPECT_EQ(std::string(line.get_text()), "Неверный ПИН-код. Осталось попыток: 4");
  EXPECT_EQ(line.get_height(), empty);
  auto [x2, below2] = widgets::origin(*widgets::button(view, "Забыли ПИН-код? Войти по почте"), view.card());
  EXPECT_EQ(below2, below);  // nothing below moved
}

TEST_F(PinViewTest, UnlockSubtitleIsTheSignedInAddress) {
  // The empty string stands for no stored email: the preference is removed, not set to an empty
  // value.
  for (std::string email : {"operator@example.com", ""}) {
    if (email.empty())
      prefs::domain().remove("email");
    else
      prefs::domain().set("email", email);
    auto& view = show(true);
    EXPECT_EQ(title(), "Введите ПИН-код");
    EXPECT_TRUE(shows(view, email.empty() ? kExplanation : email)) << email;
    EXPECT_EQ(shows(view, kExplanation), email.empty());
    TearDown();
  }
  // Creating a PIN always explains, whoever signed in.
  prefs::domain().set("email", "operator@example.com");
  auto& view = show(false);
  EXPECT_TRUE(shows(view, kExplanation));
  EXPECT_FALSE(shows(view, "operator@example.com"));
}

TEST_F(PinViewTest, FingerprintElementsFollowAvailabilityChoiceAndMode) {
  struct Case {
    const char* name;
    bool unlock, available;
    // Three states: on, off, or never set. Unset counts as on, as value_or(true) below expects.
    std::optional<bool> fingerprint;  // the preference
    bool toggle, link, prompts;
  };
  const Case cases[] = {
      {"create, available", false, true, std::nullopt, true, false, false},
      {"create, available, turned off before", false, true, false, true, false, false},
      {"create, not available", false, false, std::nullopt, false, false, false},
      {"unlock, available and on", true, true, std::nullopt, false, true, true},
      {"unlock, available but off", true, true, false, false, false, false},
      {"unlock, not available", true, false, std::nullopt, false, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.fingerprint) prefs::domain().set("touchID", *c.fingerprint);
    if (c.unlock) store::setPin("2468");
    auto& view = show(c.unlock, c.available);
    EXPECT_EQ(shows(view, "Открывать по отпечатку пальца"), c.toggle) << c.name;
    auto* link = widgets::button(view, "Открыть по отпечатку пальца");
    // The button may be absent or merely hidden; both count as not shown.
    EXPECT_EQ(link && widgets::showing(*link), c.link) << c.name;
    auto* forgot = widgets::button(view, "Забыли ПИН-код? Войти по почте");
    EXPECT_EQ(forgot && widgets::showing(*forgot), c.unlock) << c.name;
    EXPECT_EQ(biometrics_->prompts, c.prompts ? 1 : 0) << c.name;
    if (c.toggle) {
      auto* toggle = widgets::findAll<Gtk::Switch>(view).at(0);
      EXPECT_EQ(toggle->get_active(), c.fingerprint.value_or(true)) << c.name;
      // Shown on the repeat step too, and bound both ways.
      view.pinField().input().set_text("1234");
      EXPECT_TRUE(shows(view, "Открывать по отпечатку пальца")) << c.name;
      // The switch was found before the step changed and is used after it, so it has to stay the
      // same widget on both steps.
      toggle->set_active(!toggle->get_active());
      EXPECT_EQ(model().useFingerprint(), toggle->get_active()) << c.name;
    }
    if (c.link) {
      ASSERT_TRUE(widgets::press(*link));
      // One prompt came by itself when the screen opened, and the press adds the second.
      EXPECT_EQ(biometrics_->prompts, 2) << c.name;
    }
    TearDown();
  }
}

TEST_F(PinViewTest, ForgotLinkLeavesForTheEmailSignIn) {
  store::setPin("2468");
  auto& view = show(true);
  auto* forgot = widgets::button(view, "Забыли ПИН-код? Войти по почте");
  ASSERT_NE(forgot, nullptr);
  EXPECT_EQ(widgets::textColor(*widgets::findAll<Gtk::Label>(*forgot).at(0)), paletteRgb(Color::muted));
  ASSERT_TRUE(widgets::press(*forgot));
  EXPECT_EQ(forgot_, 1);
}

// The lock screen in the operator's language: its title, its link and what a wrong PIN says.
TEST_F(PinViewTest, TheLockScreenSpeaksTheOperatorsLanguage) {
  store::setPin("2468");
  prefs::domain().set("email", "operator@example.com");
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    // Comes before show(), so the view is built with this language in force.
    InLanguage say(language);
    // Wrong tries are counted in the preferences and outlast the view. Without this the second
    // language would start with one failure and read 3 tries left, not 4.
    prefs::domain().remove(prefs::keys::kPinFailures);
    auto& view = show(true);
    EXPECT_TRUE(shows(view, say("Введите ПИН-код", "Enter Your PIN")));
    EXPECT_TRUE(widgets::button(view, say("Забыли ПИН-код? Войти по почте", "Forgot your PIN? Sign in with email")));
    view.pinField().input().set_text("0000");
    while (model().busy()) ASSERT_TRUE(loop_->waitForPost());
    EXPECT_EQ(std::string(view.messageLine().get_text()),
              say("Неверный ПИН-код. Осталось попыток: 4", "Wrong PIN. Tries left: 4"));
  }
}

}  // namespace

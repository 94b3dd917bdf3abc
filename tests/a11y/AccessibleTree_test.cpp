// What a screen reader finds on each screen: every control the operator can reach has a role
// and a Russian name, the field values are read as the operator may hear them. Read through
// GTK's own accessible objects (the test backend, GTK_A11Y=test).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <gtkmm/switch.h>

#include <string>
#include <vector>

#include "alerts/Popup.h"
#include "alerts/PopupView.h"
#include "app/ScreenFrame.h"
#include "cabinet/CabinetView.h"
#include "cabinet/rules/OfflineRetry.h"
#include "service/API.h"
#include "setup/SetupModel.h"
#include "setup/SetupView.h"
#include "signin/LoginView.h"
#include "signin/PinView.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/FakeBiometrics.h"
#include "support/Language.h"
#include "support/ManualLoop.h"
#include "support/ScriptedService.h"
#include "support/Widgets.h"
#include "ui/DigitsField.h"

namespace {

// The test accessible functions take the C type, so the C++ wrapper is unwrapped and cast here;
// the other helpers go through this one. The pointer is borrowed from the widget and must not
// outlive it.
GtkAccessible* of(Gtk::Widget& widget) { return GTK_ACCESSIBLE(widget.gobj()); }

// The state is asked for twice: first whether it was set at all, then whether it is TRUE, since a
// widget may carry it as FALSE. The check hands back null on a match and otherwise a newly
// allocated string with the actual value.
bool hidden(Gtk::Widget& widget) {
  if (!gtk_test_accessible_has_state(of(widget), GTK_ACCESSIBLE_STATE_HIDDEN)) return false;
  char* differs = gtk_test_accessible_check_state(of(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
  g_free(differs);
  return differs == nullptr;
}

// A name may be given as a string on the widget or by pointing at another widget that labels it;
// either one counts. Only its presence is tested here, the wording is left to expectProperty.
bool named(Gtk::Widget& widget) {
  return gtk_test_accessible_has_property(of(widget), GTK_ACCESSIBLE_PROPERTY_LABEL) ||
         gtk_test_accessible_has_relation(of(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
}

// A widget with none of the listed roles still counts when it takes the keyboard focus. That is
// how walk() can meet a control with a generic role and report it.
bool control(Gtk::Widget& widget) {
  switch (gtk_accessible_get_accessible_role(of(widget))) {
    case GTK_ACCESSIBLE_ROLE_BUTTON:
    case GTK_ACCESSIBLE_ROLE_LINK:
    case GTK_ACCESSIBLE_ROLE_TEXT_BOX:
    case GTK_ACCESSIBLE_ROLE_SEARCH_BOX:
    case GTK_ACCESSIBLE_ROLE_SWITCH:
    case GTK_ACCESSIBLE_ROLE_CHECKBOX:
    case GTK_ACCESSIBLE_ROLE_SPIN_BUTTON:
      return true;
    default:
      return widget.get_focusable();
  }
}

// GTK's own composite controls speak for their insides.
bool leaf(Gtk::Widget& widget) {
  // walk() counts these widgets themselves but does not enter them, so a button with a label
  // inside is one control, and an entry's inner text is not reported as a second one without a
  // name. Composites of the client's own are not listed and are walked through.
  return GTK_IS_ENTRY(widget.gobj()) || GTK_IS_PASSWORD_ENTRY(widget.gobj()) || GTK_IS_BUTTON(widget.gobj()) || GTK_IS_SWITCH(widget.gobj());
}

// The shown controls that a screen reader would reach without a name or with no real role.
void walk(Gtk::Widget& widget, const std::string& path, std::vector<std::string>& faults, int& controls) {
  // Leaves out the whole subtree: get_visible() is the widget's own flag, so the children of a
  // hidden page would still look shown if they were reached.
  if (!widget.get_visible() || hidden(widget)) return;
  // The path is made of GTK type names, so a fault reads like "/GtkBox/GtkButton: no name" and
  // shows where to look.
  std::string here = path + "/" + G_OBJECT_TYPE_NAME(widget.gobj());
  if (control(widget)) {
    ++controls;
    auto role = gtk_accessible_get_accessible_role(of(widget));
    if (role == GTK_ACCESSIBLE_ROLE_GENERIC || role == GTK_ACCESSIBLE_ROLE_NONE ||
        role == GTK_ACCESSIBLE_ROLE_PRESENTATION)
      faults.push_back(here + ": no role");
    if (!named(widget)) faults.push_back(here + ": no name");
  }
  if (leaf(widget)) return;
  for (auto* child = widget.get_first_child(); child; child = child->get_next_sibling())
    walk(*child, here, faults, controls);
}

// Every shown control is named; returns how many there are.
int expectAllNamed(Gtk::Widget& root, const std::string& screen) {
  std::vector<std::string> faults;
  int controls = 0;
  walk(root, "", faults, controls);
  for (const auto& fault : faults) ADD_FAILURE() << screen << ": " << fault;
  return controls;
}

// For properties with a string value only: the value goes through C varargs, where the compiler
// checks no type. A null result means a match; otherwise it is the actual value, printed in the
// message and freed after it.
void expectProperty(Gtk::Widget& widget, GtkAccessibleProperty property, const std::string& value) {
  char* differs = gtk_test_accessible_check_property(of(widget), property, value.c_str());
  EXPECT_TRUE(differs == nullptr) << "wanted «" << value << "», has «" << (differs ? differs : "") << "»";
  g_free(differs);
}

void expectRole(Gtk::Widget& widget, GtkAccessibleRole role) {
  EXPECT_EQ(gtk_accessible_get_accessible_role(of(widget)), role) << G_OBJECT_TYPE_NAME(widget.gobj());
}

// Looks at `root` first, then at each child's subtree in order, and returns the first match or
// null. Unlike walk() it enters hidden widgets too, so `match` has to check visibility if that
// matters.
Gtk::Widget* find(Gtk::Widget& root, const std::function<bool(Gtk::Widget&)>& match) {
  if (match(root)) return &root;
  for (auto* child = root.get_first_child(); child; child = child->get_next_sibling())
    if (auto* found = find(*child, match)) return found;
  return nullptr;
}

// The text must be equal as a whole, not contained. Null when no visible label says it.
Gtk::Label* labelSaying(Gtk::Widget& root, const std::string& text) {
  return dynamic_cast<Gtk::Label*>(find(root, [&](Gtk::Widget& w) {
    auto* label = dynamic_cast<Gtk::Label*>(&w);
    return label && label->get_visible() && std::string(label->get_text()) == text;
  }));
}

TEST(AccessibleTree, SignInSteps) {
  ui::installStyle();
  loopback::isolateProxySettings();
  auto loop = ManualLoop::install();
  ScriptedService service;
  // Set before the model is made, so that the sign-in talks to the scripted service.
  prefs::domain().set("server", service.origin());
  prefs::domain().remove("email");
  ScreenFrame frame(std::make_unique<LoginView>(LoginModel::create("", [](const std::string&, const std::string&) {})));
  // The frame has taken the view over, so the test reaches it through the frame, and the reference
  // holds as long as the frame does.
  auto& view = dynamic_cast<LoginView&>(frame.screen());
  widgets::Shown shown(frame);
  loop->advance(0.1);
  EXPECT_GE(expectAllNamed(frame, "e-mail step"), 2);
  expectRole(view.card(), GTK_ACCESSIBLE_ROLE_GROUP);
  expectProperty(view.card(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Quorix");
  expectProperty(view.emailEntry(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Почта");
  Gtk::Button* getCode = widgets::button(frame, "Получить код");
  ASSERT_NE(getCode, nullptr);
  expectProperty(*getCode, GTK_ACCESSIBLE_PROPERTY_LABEL, "Получить код");

  // The answer is scripted before Return is pressed, because the key press sends the request.
  // After this 404 the e-mail step stays and gains a link, hence at least 3 controls where there
  // were 2.
  service.answer("/api/app/login/email", 404, ScriptedService::error("not_found", "not found"));
  view.emailEntry().set_text("new.operator@example.com");
  widgets::pressReturn(view.emailEntry());
  ASSERT_TRUE(loop->waitForPost());
  pumpPending();
  EXPECT_GE(expectAllNamed(frame, "unknown address"), 3);  // the registration link too

  // The same path now answers with success, which leads to the code step. With a `resend_after` of
  // 60 the countdown is still running, so the two controls expected are the code field and the way
  // to another address.
  service.answer("/api/app/login/email", 200, {{"challenge", "c"}, {"resend_after", 60}});
  view.emailEntry().set_text("operator@example.com");
  widgets::pressReturn(view.emailEntry());
  ASSERT_TRUE(loop->waitForPost());
  pumpPending();
  EXPECT_GE(expectAllNamed(frame, "code step"), 2);
  auto& code = view.codeField().input();
  expectRole(code, GTK_ACCESSIBLE_ROLE_TEXT_BOX);
  expectProperty(code, GTK_ACCESSIBLE_PROPERTY_LABEL, "Код из письма на operator@example.com, 6 цифр");
  expectProperty(code, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Введено 0 из 6");
  code.set_text("48");
  // The digits are expected with a space between them, "4 8", so that they are heard one by one
  // and not as forty-eight.
  expectProperty(code, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Введено 2 из 6: 4 8");
  loop->drain();
}

TEST(AccessibleTree, PinScreens) {
  ui::installStyle();
  auto loop = ManualLoop::install();
  store::remove("pin");
  prefs::domain().remove("touchID");
  prefs::domain().set("email", "operator@example.com");
  Platform platform{.fingerprint = std::make_shared<FakeBiometrics>(true, FakeBiometrics::Replies::dropped), .beep = [] {}};
  {
    // `false` gives the screen that creates a PIN, `true` further down the one that unlocks. The
    // block closes the first screen before a PIN is stored and the second one is built.
    ScreenFrame frame(std::make_unique<PinView>(PinModel::create(false, [] {}, [] {}, platform)));
    auto& view = dynamic_cast<PinView&>(frame.screen());
    widgets::Shown shown(frame);
    loop->advance(0.15);
    EXPECT_GE(expectAllNamed(frame, "creating a PIN"), 2);  // the field and the fingerprint switch
    auto& pin = view.pinField().control();
    // The step is in the name: creating and repeating sound alike otherwise.
    expectProperty(pin, GTK_ACCESSIBLE_PROPERTY_LABEL, "Придумайте ПИН-код, 4 цифры");
    view.pinField().input().set_text("12");
    // Only how many: the digits themselves are never in the tree.
    expectProperty(pin, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Введено 2 из 4");
    // Two full entries that differ in the order of the last two digits: the first moves the screen
    // on to repeating, the second is complete and does not match.
    view.pinField().input().set_text("1234");
    view.pinField().input().set_text("1243");
    pumpPending();
    Gtk::Label* mismatch = labelSaying(frame, "ПИН-коды не совпали. Придумайте ещё раз");
    if (mismatch) expectRole(*mismatch, GTK_ACCESSIBLE_ROLE_ALERT);
    loop->advance(1);
  }
  // Stored before the model is made, as the unlock screen needs a PIN to ask for.
  store::setPin("2468");
  ScreenFrame frame(std::make_unique<PinView>(PinModel::create(true, [] {}, [] {}, platform)));
  auto& view = dynamic_cast<PinView&>(frame.screen());
  widgets::Shown shown(frame);
  loop->advance(0.15);
  EXPECT_GE(expectAllNamed(frame, "unlock"), 2);  // the field and «Забыли ПИН-код?»
  expectProperty(view.pinField().control(), GTK_ACCESSIBLE_PROPERTY_LABEL,
                 "Введите ПИН-код для operator@example.com, 4 цифры");
  loop->drain();
}

// The lock screen's field says how far the PIN is in the operator's language, the digits
// never; the code field reads its digits out.
TEST(AccessibleTree, TheFieldsSayHowFarInTheOperatorsLanguage) {
  ui::installStyle();
  auto loop = ManualLoop::install();
  prefs::domain().set("email", "operator@example.com");
  store::setPin("2468");
  Platform platform{.fingerprint = std::make_shared<FakeBiometrics>(false, FakeBiometrics::Replies::dropped),
                    .beep = [] {}};
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    // Made before the screens, so that they are built in this language; called with both texts, it
    // gives the one to expect.
    InLanguage say(language);
    {
      ScreenFrame frame(std::make_unique<PinView>(PinModel::create(true, [] {}, [] {}, platform)));
      auto& view = dynamic_cast<PinView&>(frame.screen());
      widgets::Shown shown(frame);
      loop->advance(0.15);
      // Half of the stored 2468, so the entry stays incomplete and the description can be read at
      // 2 of 4.
      view.pinField().input().set_text("24");
      expectProperty(view.pinField().control(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                     say("Введено 2 из 4", "2 of 4 entered"));
    }
    // The field reads and writes its value through the two lambdas, which hold this string by
    // reference: it must be declared before the field and outlive it.
    std::string digits;
    ui::DigitsField code(6, {[&] { return digits; }, [&](const std::string& v) { digits = v; }}, false,
                         FieldState::normal, [](const std::string&) {});
    widgets::Shown shown(code);
    code.input().set_text("48");
    pumpPending();
    // Used alone, the field has a general name made from its length; the sign-in screen gives it
    // one with the address instead.
    expectProperty(code.input(), GTK_ACCESSIBLE_PROPERTY_LABEL, say("Код, 6 цифр", "Code, 6 digits"));
    expectProperty(code.input(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                   say("Введено 2 из 6: 4 8", "2 of 6 entered: 4 8"));
    loop->drain();
  }
}

TEST(AccessibleTree, SetupCardSteps) {
  ui::installStyle();
  auto loop = ManualLoop::install();
  for (auto step : {SetupModel::Step::notifications, SetupModel::Step::launch}) {
    SetupView view(SetupModel::create(step, [] {}, Platform{}));
    widgets::Shown shown(view);
    // The notifications card has a single button and the launch card a button and a link, so 1 is
    // the floor that holds for both.
    EXPECT_GE(expectAllNamed(view, "setup card"), 1);
  }
  loop->drain();
}

TEST(AccessibleTree, Popup) {
  const IncomingMessage message{"m1", "t1", "Посетитель 4821", "shop.example", "Есть доставка в Казань?", false};
  auto popup = Popup::create();
  popup->show(message);
  pumpPending();
  ASSERT_NE(popup->panel(), nullptr);
  expectRole(*popup->panel(), GTK_ACCESSIBLE_ROLE_DIALOG);
  auto* view = popup->view();
  // One sentence made of three fields of the message: the visitor, the site after a dash, then the
  // text.
  expectProperty(*view, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                 "Посетитель 4821 — shop.example. Есть доставка в Казань?");
  // An exact count, unlike the minimums above: the four buttons named below. The quick reply adds
  // its field and the send button, which makes 6.
  EXPECT_EQ(expectAllNamed(*popup->panel(), "popup"), 4);
  expectProperty(view->answerButton(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Ответ");
  expectProperty(view->quickButton(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Быстрый ответ");
  expectProperty(view->laterButton(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Позже");
  expectProperty(view->closeButton(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Закрыть");

  g_signal_emit_by_name(view->quickButton().gobj(), "clicked");
  pumpPending();
  EXPECT_EQ(expectAllNamed(*popup->panel(), "quick reply"), 6);
  expectProperty(view->replyField(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Ответ посетителю");
  expectProperty(view->sendButton(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Отправить");
  // The role is there before any error is shown. The cast is needed because the view gives out a
  // const label, while expectRole takes a mutable one and only reads it.
  expectRole(const_cast<Gtk::Label&>(view->errorLabel()), GTK_ACCESSIBLE_ROLE_ALERT);
  popup.reset();
  pumpPending();
}

// Nothing answers at the service's address: the banner that takes the page's place is an
// alert, read out by its text when it appears.
TEST(AccessibleTree, TheOfflineBanner) {
  ui::installStyle();
  loopback::isolateProxySettings();
  auto loop = ManualLoop::install();
  // Started on port 0, the listener gets a free port from the system; its origin is read while it
  // runs, then it is stopped.
  loopback::Listener closed([](const loopback::Request&, loopback::Response&) {});
  ASSERT_TRUE(closed.start(0));
  const std::string origin = closed.origin();
  closed.stop();  // the port is free: the connection is refused
  prefs::domain().set("server", origin);
  CabinetView view("tok-1", Platform{});
  widgets::Shown shown(view);
  // The refusal comes from a real connection attempt, so the test waits for the banner itself, up
  // to a limit, and stops here if it does not appear.
  ASSERT_TRUE(pumpUntil([&] { return view.offlineShown(); }, 20));
  auto& banner = const_cast<Gtk::Label&>(view.offlineBanner());
  expectRole(banner, GTK_ACCESSIBLE_ROLE_ALERT);
  // The banner names the service's host, so the expected text is built from the current setting,
  // not written out.
  const std::string text = cabinet::offlineBannerText(api::serviceHost());
  EXPECT_EQ(std::string(banner.get_text()), text);
  expectProperty(banner, GTK_ACCESSIBLE_PROPERTY_LABEL, text);
  expectAllNamed(view, "offline cabinet");  // the page hidden, nothing unnamed left
  loop->drain();
}

}  // namespace

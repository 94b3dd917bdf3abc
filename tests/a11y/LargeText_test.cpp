// The screens at the desktop's 1.5× text (Xft.dpi 144, what the text-scaling-factor setting
// gives): every one still fits the smallest main window, 900 × 600. With
// QUORIX_SCREENS_DIR set, the pictures are saved there as *-text150.png.
#include <gtest/gtest.h>
#include <gtkmm/settings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "alerts/Popup.h"
#include "alerts/PopupView.h"
#include "app/ScreenFrame.h"
#include "setup/SetupModel.h"
#include "setup/SetupView.h"
#include "signin/LoginView.h"
#include "signin/PinView.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/FakeBiometrics.h"
#include "support/ManualLoop.h"
#include "support/ScriptedService.h"
#include "support/Widgets.h"

namespace {

// Given to each Shown as the window's size and used again as the limit for what the content asks.
constexpr int kWidth = 900, kHeight = 600;
// GTK keeps this setting in 1024ths of a dot per inch: 96 × 1024 = 98304, and 1.5 times that is
// 147456, which is 144 dpi.
constexpr int kDpi = 96 * 1024;

// The natural height with no limit on the width (-1), so the text is not wrapped by it and the
// result follows the font alone. Gives 0 when no label has this text.
int textHeight(Gtk::Widget& root, const std::string& text) {
  auto* label = widgets::label(root, text);
  if (!label) return 0;
  int minimum = 0, natural = 0, ignored = 0;
  label->measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, ignored, ignored);
  return natural;
}

// The default Gtk::Settings belongs to the whole process, so a test that scales the text has to
// set 1.0 again at its end, or the tests after it run with large text.
void scaleText(double factor) {
  Gtk::Settings::get_default()->property_gtk_xft_dpi() = static_cast<int>(kDpi * factor);
  pumpPending();
}

// What is shown inside `card` but laid out past its edges, each as its type, its text and
// where it is.
void overruns(Gtk::Widget& widget, Gtk::Widget& card, std::vector<std::string>& out) {
  // A widget that is not drawn is skipped together with everything inside it.
  if (!widget.is_drawable()) return;
  if (&widget != &card) {
    auto b = widgets::bounds(widget, card);
    // Touching the edge is allowed: in a card 400 wide, a child at x 380 with width 20 fits and
    // one with width 21 does not.
    if (b.x < 0 || b.y < 0 || b.x + b.width > card.get_width() || b.y + b.height > card.get_height()) {
      std::string text;
      if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) text = " «" + std::string(label->get_text()) + "»";
      out.push_back(std::string(G_OBJECT_TYPE_NAME(widget.gobj())) + text + " at " + std::to_string(b.x) + "," +
                    std::to_string(b.y) + " " + std::to_string(b.width) + "×" + std::to_string(b.height) + " in " +
                    std::to_string(card.get_width()) + "×" + std::to_string(card.get_height()));
    }
  }
  // Goes on below a widget that already overruns, always measuring against the card and not the
  // parent, so a container and its label can both be listed.
  for (auto* child = widget.get_first_child(); child; child = child->get_next_sibling()) overruns(*child, card, out);
}

// Reports every overrun as a failure of its own and does not stop the test, so one run shows them
// all.
void expectWithin(Gtk::Widget& card, const std::string& name) {
  std::vector<std::string> out;
  overruns(card, card, out);
  for (const auto& fault : out) ADD_FAILURE() << name << ": past the card's edge: " << fault;
}

// The screen needs no more than the smallest window, and the window kept that size.
void expectFits(widgets::Shown& shown, ScreenFrame& frame, const std::string& name, Gtk::Widget& card) {
  // Bounds and sizes mean something only after the last change of text or step has been laid out.
  shown.settle();
  expectWithin(card, name);
  int minimum = 0, natural = 0, ignored = 0;
  // The least height is asked for a width of 900, because wrapped text grows taller as it gets
  // narrower; the least width below is asked with no height given.
  frame.measure(Gtk::Orientation::VERTICAL, kWidth, minimum, natural, ignored, ignored);
  EXPECT_LE(minimum, kHeight) << name;
  frame.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
  EXPECT_LE(minimum, kWidth) << name;
  // A GTK window grows when its content needs more room than it was given, so a changed size also
  // shows that the screen did not fit.
  EXPECT_EQ(shown.window().get_width(), kWidth) << name;
  EXPECT_EQ(shown.window().get_height(), kHeight) << name;
  // The checks above are not fatal, so the picture is saved for a failing screen too.
  if (const char* dir = std::getenv("QUORIX_SCREENS_DIR")) {
    widgets::Picture picture(frame);
    EXPECT_TRUE(picture.save(std::string(dir) + "/" + name + "-text150.png"));
  }
}

TEST(KitScreensLargeText, SignInAndPinFitTheSmallestWindow) {
  ui::installStyle();
  loopback::isolateProxySettings();
  auto loop = ManualLoop::install();
  ScriptedService service;
  // Points the client at the scripted service; this has to be set before the login model is
  // created and posts anything.
  prefs::domain().set("server", service.origin());
  prefs::domain().remove("email");
  {
    // The frame owns the view, and `view` is only a reference into it. `shown` is declared after
    // the frame and so is destroyed before it.
    ScreenFrame frame(std::make_unique<LoginView>(LoginModel::create("", [](const std::string&, const std::string&) {})));
    auto& view = dynamic_cast<LoginView&>(frame.screen());
    widgets::Shown shown(frame, kWidth, kHeight);
    // Measured before the scaling, as the base for the check that the text grew by at least 13/10.
    int normal = textHeight(frame, "Вход");
    scaleText(1.5);
    shown.settle();
    // The text did grow: the desktop's setting is honoured.
    EXPECT_GE(textHeight(frame, "Вход"), normal * 13 / 10);
    loop->advance(0.1);
    view.emailEntry().set_text("operator@example.com");
    expectFits(shown, frame, "signin-email", view.card());

    // The answer is scripted before Return is pressed, since that sends the request.
    service.answer("/api/app/login/email", 404, ScriptedService::error("not_found", "not found"));
    view.emailEntry().set_text("new.operator@example.com");
    widgets::pressReturn(view.emailEntry());
    ASSERT_TRUE(loop->waitForPost());
    expectFits(shown, frame, "signin-not-found", view.card());

    service.answer("/api/app/login/email", 200, {{"challenge", "c"}, {"resend_after", 60}});
    view.emailEntry().set_text("operator@example.com");
    widgets::pressReturn(view.emailEntry());
    ASSERT_TRUE(loop->waitForPost());
    // 18 of the 60 seconds before a resend pass, so the countdown is still on the card with 42
    // left.
    loop->advance(18);
    // Two digits of six: the card is checked with a partly filled code.
    view.codeField().input().set_text("48");
    expectFits(shown, frame, "signin-code", view.card());
    loop->drain();
  }
  store::remove("pin");
  prefs::domain().set("email", "operator@example.com");
  // Both PIN screens below get this platform and share its one fingerprint reader.
  Platform platform{.fingerprint = std::make_shared<FakeBiometrics>(true, FakeBiometrics::Replies::dropped), .beep = [] {}};
  {
    ScreenFrame frame(std::make_unique<PinView>(PinModel::create(false, [] {}, [] {}, platform)));
    auto& view = dynamic_cast<PinView&>(frame.screen());
    widgets::Shown shown(frame, kWidth, kHeight);
    loop->advance(0.15);
    view.pinField().input().set_text("12");
    expectFits(shown, frame, "pin-create", view.card());
    // The first four digits finish the entry, and the next four, in another order, bring up the
    // mismatch.
    view.pinField().input().set_text("1234");
    view.pinField().input().set_text("1243");
    expectFits(shown, frame, "pin-confirm-mismatch", view.card());
    loop->advance(1);
  }
  // The unlock screen needs a stored PIN, so it is set before that model is created.
  store::setPin("2468");
  ScreenFrame frame(std::make_unique<PinView>(PinModel::create(true, [] {}, [] {}, platform)));
  auto& view = dynamic_cast<PinView&>(frame.screen());
  widgets::Shown shown(frame, kWidth, kHeight);
  loop->advance(0.15);
  expectFits(shown, frame, "pin-unlock", view.card());
  loop->drain();
  scaleText(1.0);
}

TEST(KitScreensLargeText, TheSetupCardAndThePopupKeepTheirTextInside) {
  ui::installStyle();
  auto loop = ManualLoop::install();
  // Scaled before any view exists, so the cards are built at the large size; the sign-in test
  // instead scales a screen already shown.
  scaleText(1.5);
  for (auto [step, name] : {std::pair{SetupModel::Step::notifications, "setup-notifications"},
                            std::pair{SetupModel::Step::launch, "setup-launch"}}) {
    ScreenFrame frame(std::make_unique<SetupView>(SetupModel::create(step, [] {}, Platform{})));
    auto& view = dynamic_cast<SetupView&>(frame.screen());
    widgets::Shown shown(frame, kWidth, kHeight);
    expectFits(shown, frame, name, view.card());
  }
  const IncomingMessage message{"m1", "t1", "Посетитель 4821", "shop.example",
                                "Здравствуйте! Есть доставка в Казань и сколько она стоит?", false};
  auto popup = Popup::create();
  popup->show(message);
  auto& view = *popup->view();
  auto settled = [&] {
    pumpPending();
    // Waits until the view has caught up with the panel's height. The second half matters before
    // the first layout, when both heights can be 0 and 0 >= 0 would end the wait at once.
    pumpUntil([&] { return view.get_height() >= popup->panel()->get_height() && view.get_height() > 0; }, 3);
    pumpPending();
  };
  // One popup goes through both states, compact first; quickReply() then opens the reply row on
  // the same card.
  for (bool quick : {false, true}) {
    if (quick) popup->quickReply();
    settled();
    const std::string name = quick ? "popup-quick" : "popup";
    expectWithin(view, name);
    if (const char* dir = std::getenv("QUORIX_SCREENS_DIR")) {
      widgets::Picture picture(view);
      EXPECT_TRUE(picture.save(std::string(dir) + "/" + name + "-text150.png"));
    }
  }
  popup.reset();
  pumpPending();
  loop->drain();
  scaleText(1.0);
}

}  // namespace

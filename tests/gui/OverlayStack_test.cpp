// The overlays over the cabinet on real widgets: the PIN for locking and for changing it, the
// setup card, and the PIN on top of the card whichever came first.
#include "app/OverlayStack.h"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "setup/SetupModel.h"
#include "setup/SetupView.h"
#include "signin/PinView.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/FakeAutostart.h"
#include "support/FakeNotifications.h"
#include "support/ManualLoop.h"

namespace {

using Mode = PinModel::Mode;

// The PIN work runs on a real worker but its answers and the pauses go through a ManualLoop, so a
// test decides when each happens: entered() starts a check, settle() waits for the answer and
// advance() lets the pause pass.
class OverlayStackTest : public testing::Test {
 protected:
  void SetUp() override {
    store::setPin("1234");
    prefs::domain().remove("launchAsked");
    area.set_child(screen);
    window.set_child(area);
    platform.notifications = std::make_shared<FakeNotifications>();
    platform.autostart = std::make_shared<FakeAutostart>();
    // The stack asks for the area through this function, so setting `running` to false is all it
    // takes to make the cabinet disappear, even while an overlay is up.
    stack = OverlayStack::create(platform, [this]() -> Gtk::Overlay* { return running ? &area : nullptr; });
  }
  void TearDown() override {
    // The stack goes first, then the child, and only then is the loop drained: what was still
    // posted runs without the stack but with the widgets alive.
    stack.reset();
    window.unset_child();
    loop->drain();
    store::remove("pin");
  }
  // Null when no PIN is laid and also when the overlay is of another type, so tests assert on it
  // before using the model.
  PinView* pin() { return dynamic_cast<PinView*>(stack->pin()); }
  std::shared_ptr<SetupModel> setupModel() {
    return SetupModel::create(SetupModel::Step::launch, [] {}, platform);
  }

  // Storing and comparing a PIN run on a worker that answers through the loop.
  void settle(const std::shared_ptr<PinModel>& model) {
    while (model->busy()) ASSERT_TRUE(loop->waitForPost());
  }

  // Longer than any pause of the PIN screen.
  static constexpr double kPause = 1;

  // Declared first, so the manual loop is installed before any widget or the stack is created, and
  // is released after them.
  std::shared_ptr<ManualLoop> loop = ManualLoop::install();
  Gtk::Window window;
  Gtk::Overlay area;
  Gtk::Label screen{"cabinet"};
  bool running = true;
  Platform platform;
  std::shared_ptr<OverlayStack> stack;
};

TEST_F(OverlayStackTest, NothingIsLaidWithoutACabinet) {
  running = false;
  stack->lock([] {});
  stack->changePin([] {});
  EXPECT_EQ(stack->pin(), nullptr);
  stack->showSetup(setupModel());
  EXPECT_EQ(stack->setup(), nullptr);
}

TEST_F(OverlayStackTest, LockLaysOnePinUntilTheRightOneIsEntered) {
  int forgotten = 0;
  stack->lock([&] { ++forgotten; });
  Gtk::Widget* overlay = stack->pin();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->get_parent(), &area);
  EXPECT_TRUE(overlay->has_css_class("quorix-overlay"));
  EXPECT_EQ(pin()->model()->mode(), Mode::unlock);
  // While a PIN is up, both calls are ignored along with their callbacks: the pointer stays the
  // same, and forgot() below still reaches the callback of the first lock.
  stack->lock([] {});
  stack->changePin([] {});
  EXPECT_EQ(stack->pin(), overlay);

  pin()->model()->forgot();
  EXPECT_EQ(forgotten, 1);
  bool gone = false;
  // An empty stack->pin() shows only that the stack let go of the overlay; the weak reference
  // shows that the widget itself was destroyed.
  g_object_weak_ref(G_OBJECT(overlay->gobj()), [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; },
                    &gone);
  pin()->model()->entered("1234");
  settle(pin()->model());
  loop->advance(kPause);
  EXPECT_EQ(stack->pin(), nullptr);
  EXPECT_TRUE(gone);
}

TEST_F(OverlayStackTest, ChangingThePinAsksForTheCurrentThenANewOne) {
  int forgotten = 0;
  stack->changePin([&] { ++forgotten; });
  ASSERT_NE(pin(), nullptr);
  EXPECT_EQ(pin()->model()->mode(), Mode::unlock);
  pin()->model()->entered("1234");
  settle(pin()->model());
  loop->advance(kPause);
  ASSERT_NE(pin(), nullptr);
  EXPECT_EQ(pin()->model()->mode(), Mode::create);
  EXPECT_EQ(stack->pin()->get_parent(), &area);
  pin()->model()->forgot();  // no way out while choosing the new PIN
  EXPECT_EQ(forgotten, 0);
  // The first entry only moves the model on to confirm, with nothing to wait for. The second,
  // matching one is stored by the worker, hence settle() and the pause after it.
  pin()->model()->entered("5678");
  ASSERT_EQ(pin()->model()->mode(), Mode::confirm);
  pin()->model()->entered("5678");
  settle(pin()->model());
  loop->advance(kPause);
  EXPECT_EQ(stack->pin(), nullptr);
  EXPECT_TRUE(store::checkPin("5678"));
}

TEST_F(OverlayStackTest, TheCurrentPinWithTheCabinetGoneLaysNoNewOne) {
  stack->changePin([] {});
  // The model is held by the test, so it can be waited on and then compared with the one on screen
  // at the end.
  auto model = pin()->model();
  running = false;
  model->entered("1234");
  settle(model);
  loop->advance(kPause);
  // With no area to lay the new PIN on, the old screen is kept: the same model is still there, so
  // the correct PIN alone does not uncover anything.
  ASSERT_NE(pin(), nullptr);
  EXPECT_EQ(pin()->model(), model);
}

// Whether the window's keyboard focus is in `widget`.
bool focusIn(Gtk::Window& window, Gtk::Widget* widget) {
  Gtk::Widget* focus = window.get_focus();
  // The focus usually rests on a child of the card, not on the card itself, so descendants count
  // as well.
  return widget && focus && (focus == widget || focus->is_ancestor(*widget));
}

TEST_F(OverlayStackTest, ACardHoldsTheKeyboardUntilTheLastGoes) {
  Gtk::Entry page;
  area.set_child(page);
  window.present();
  page.grab_focus();
  ASSERT_TRUE(focusIn(window, &page));

  stack->lock([] {});
  EXPECT_TRUE(stack->covered());
  EXPECT_TRUE(focusIn(window, stack->pin()));
  // Nothing under the card takes keys or the pointer, however asked.
  EXPECT_FALSE(page.get_can_focus());
  EXPECT_FALSE(page.get_can_target());
  page.grab_focus();
  EXPECT_TRUE(focusIn(window, stack->pin()));
  // Tab may or may not find a next widget; either is fine as long as the focus does not land on
  // the covered page.
  EXPECT_FALSE(area.child_focus(Gtk::DirectionType::TAB_FORWARD) && focusIn(window, &page));

  stack->showSetup(setupModel());
  EXPECT_TRUE(focusIn(window, stack->pin()));  // the card comes under the PIN
  store::setPin("1234");
  pin()->model()->entered("1234");
  settle(pin()->model());
  loop->advance(kPause);
  ASSERT_EQ(stack->pin(), nullptr);
  // Removing the PIN hands the keyboard to the card below it, and the page stays shut because one
  // overlay is left.
  EXPECT_TRUE(focusIn(window, stack->setup()));
  EXPECT_FALSE(page.get_can_focus());

  int focused = 0;
  // Called once, when the last overlay goes, with the screen that was covered; the callback
  // chooses where in it the focus lands.
  stack->focusScreen = [&](Gtk::Widget& screen) {
    EXPECT_EQ(&screen, &page);
    ++focused;
    page.grab_focus();
  };
  stack->removeSetup();
  EXPECT_FALSE(stack->covered());
  EXPECT_TRUE(page.get_can_focus());
  EXPECT_TRUE(page.get_can_target());
  EXPECT_EQ(focused, 1);
  EXPECT_TRUE(focusIn(window, &page));
  // `page` is a local, so the fixture's own label goes back into the area before the entry is
  // destroyed.
  area.set_child(screen);
}

TEST_F(OverlayStackTest, TheScreenTakesTheFocusBackByItselfWithoutAnAsker) {
  Gtk::Entry page;
  area.set_child(page);
  window.present();
  page.grab_focus();
  stack->changePin([] {});
  pin()->model()->entered("1234");
  settle(pin()->model());
  loop->advance(kPause);
  ASSERT_EQ(pin()->model()->mode(), Mode::create);
  // The new PIN takes the old one's place: the page stays covered in between.
  EXPECT_FALSE(page.get_can_focus());
  EXPECT_TRUE(focusIn(window, stack->pin()));
  // Taking the PIN away directly, without finishing the change, must give the page back just as a
  // completed one does.
  stack->removePin();
  EXPECT_TRUE(page.get_can_focus());
  EXPECT_TRUE(focusIn(window, &page));
  area.set_child(screen);
}

TEST_F(OverlayStackTest, ThePinStaysOnTopOfTheSetupCard) {
  // Both orders must end the same way. The stack is shared by the two rounds, so each one clears
  // the PIN and the setup before the next.
  for (bool pinFirst : {true, false}) {
    if (pinFirst) stack->lock([] {});
    stack->showSetup(setupModel());
    if (!pinFirst) stack->lock([] {});
    ASSERT_NE(stack->setup(), nullptr) << pinFirst;
    ASSERT_NE(stack->pin(), nullptr) << pinFirst;
    EXPECT_EQ(stack->setup()->get_parent(), &area) << pinFirst;
    // Gtk::Overlay draws later children above earlier ones, so being the last child means being on
    // top.
    EXPECT_EQ(area.get_last_child(), stack->pin()) << pinFirst;
    EXPECT_EQ(stack->pin()->get_prev_sibling(), stack->setup()) << pinFirst;
    stack->removePin();
    stack->endSetup();
  }
}

TEST_F(OverlayStackTest, OneCardAtATimeAndItsModelOutlivesIt) {
  auto first = setupModel();
  stack->showSetup(first);
  Gtk::Widget* card = stack->setup();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(dynamic_cast<SetupView*>(card)->model(), first);
  // A second request while a card is up is dropped together with its model.
  stack->showSetup(setupModel());
  EXPECT_EQ(stack->setup(), card);
  EXPECT_EQ(stack->setupModel(), first);

  // removeSetup takes away only the widget. The model stays with the stack and its timer goes on
  // running until endSetup.
  stack->removeSetup();
  EXPECT_EQ(stack->setup(), nullptr);
  EXPECT_EQ(card->get_parent(), nullptr);
  EXPECT_EQ(stack->setupModel(), first);
  auto polling = first->timer();
  ASSERT_TRUE(polling && polling->active());
  stack->endSetup();
  EXPECT_EQ(stack->setupModel(), nullptr);
  // The test still holds `first`, so the timer stopped because endSetup stopped it and not because
  // the model was destroyed.
  EXPECT_FALSE(polling->active());
}

}  // namespace

// The main window on real widgets: its saved size, closing that hides, the frame it holds.
#include "app/MainWindow.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include "app/ScreenFrame.h"
#include "app/rules/WindowState.h"
#include "store/Store.h"
#include "support/Pump.h"

namespace {

class MainWindowTest : public testing::Test {
 protected:
  // window.json carries the window's size from one run to the next. Each test starts without it,
  // so none sees a size left by another.
  void SetUp() override { store::remove("window.json"); }
  void TearDown() override {
    // The file is removed last, so anything written while the window is taken down does not reach
    // the next test.
    main.reset();
    pumpPending();
    store::remove("window.json");
  }
  MainWindow& make() {
    main = std::make_unique<MainWindow>(nullptr);
    return *main;
  }
  std::unique_ptr<MainWindow> main;
};

// Notes in `gone` when the object is finalized.
void watch(Gtk::Widget& widget, bool& gone) {
  // Only the address of `gone` is kept, so the flag has to outlive the widget being watched.
  g_object_weak_ref(G_OBJECT(widget.gobj()), [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; },
                    &gone);
}

TEST_F(MainWindowTest, StartsAtTheSavedSizeWithinTheMinimum) {
  WindowState saved;
  saved.width = 1000;
  saved.height = 700;
  // Saved before make(), because the window takes its size from the store when it is built.
  saved.save(store::current());
  auto& window = make().window();
  EXPECT_EQ(std::string(window.get_title()), "Quorix");
  int w = 0, h = 0;
  window.get_size_request(w, h);
  // The size request is the floor for resizing, while the saved 1000 by 700 appears as the default
  // size.
  EXPECT_EQ(w, WindowState::kMinWidth);
  EXPECT_EQ(h, WindowState::kMinHeight);
  window.get_default_size(w, h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 700);
}

TEST_F(MainWindowTest, ClosingHidesAndKeepsTheSize) {
  auto& main = make();
  main.setContent(std::make_unique<Gtk::Label>("screen"));
  main.present();
  // The state follows the window through the loop, so the test waits for it instead of reading it
  // straight after present().
  ASSERT_TRUE(pumpUntil([&] { return main.state().visible; }));
  main.window().set_default_size(1100, 750);
  main.window().close();
  pumpPending();
  EXPECT_FALSE(main.window().get_visible());
  EXPECT_FALSE(main.state().visible);
  ASSERT_NE(main.frame(), nullptr);  // nothing in it is dropped
  // Read back from the store and not from the window, which proves that closing wrote the size.
  auto saved = WindowState::load(store::current());
  EXPECT_EQ(saved.width, 1100);
  EXPECT_EQ(saved.height, 750);
  EXPECT_FALSE(saved.maximized);
  main.present();
  EXPECT_TRUE(main.window().get_visible());
}

TEST_F(MainWindowTest, HideSavesTheSizeToo) {
  auto& main = make();
  // No screen is set here, so the size has to be saved for an empty window too.
  main.present();
  main.window().set_default_size(1200, 800);
  main.hide();
  EXPECT_FALSE(main.window().get_visible());
  EXPECT_EQ(WindowState::load(store::current()).width, 1200);
  EXPECT_EQ(WindowState::load(store::current()).height, 800);
}

TEST_F(MainWindowTest, ANewFrameTakesTheOldOnesPlaceAndTheOldGoesOnTheNextTurn) {
  auto& main = make();
  EXPECT_EQ(main.frame(), nullptr);
  auto first = std::make_unique<Gtk::Label>("first");
  // Ownership moves into the frame below; the raw pointer remains only to compare identity.
  Gtk::Widget* firstRaw = first.get();
  bool firstGone = false;
  watch(*first, firstGone);
  ScreenFrame& frame = main.setContent(std::move(first));
  EXPECT_EQ(main.frame(), &frame);
  EXPECT_EQ(&frame.screen(), firstRaw);
  EXPECT_EQ(main.window().get_child(), &frame);

  auto second = std::make_unique<Gtk::Label>("second");
  Gtk::Widget* secondRaw = second.get();
  main.setContent(std::move(second));
  EXPECT_EQ(&main.frame()->screen(), secondRaw);
  EXPECT_EQ(main.window().get_child(), main.frame());
  EXPECT_FALSE(firstGone);  // its handler may still be running
  // Turning the loop is what lets the old frame and its label go. Until then the weak reference
  // must not have fired.
  pumpPending();
  EXPECT_TRUE(firstGone);
}

}  // namespace

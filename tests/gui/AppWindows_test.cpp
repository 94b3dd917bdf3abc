// The application keeps its windows, and with them its accelerators, however often they are
// hidden and shown again.
#include "app/AppWindows.h"

#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/messagedialog.h>

#include "app/MainWindow.h"
#include "store/Store.h"
#include "support/Pump.h"

namespace {

// Checks that windows belong to the Gtk::Application for as long as they are shown, through hiding
// and showing again. The first test pins down the toolkit behaviour that makes this necessary; the
// others go through MainWindow, through an AppWindows object that watches for new windows, and
// through the static AppWindows::keep. The fixture registers the application before each test,
// because an unregistered one is given no windows.
class AppWindowsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app->register_application()); }
  void TearDown() override {
    pumpPending();
    // Removes the saved window state after pending work has run, so a late write cannot carry one
    // test's state into the next.
    store::remove("window.json");
  }
  // NON_UNIQUE keeps registration from looking for another instance under this id, so parallel
  // runs do not meet.
  Glib::RefPtr<Gtk::Application> app =
      Gtk::Application::create("ru.quorix.Quorix.AppWindowsTest", Gio::Application::Flags::NON_UNIQUE);
};

TEST_F(AppWindowsTest, GtkmmDropsAHiddenWindowFromItsApplication) {
  // Why the client does not lean on add_window alone.
  Gtk::ApplicationWindow window;
  app->add_window(window);
  window.present();
  window.set_visible(false);
  EXPECT_FALSE(window.get_application());
  // Presenting the window again does not bring the application back: the link lost on hiding stays
  // lost until something sets it anew.
  window.present();
  EXPECT_FALSE(window.get_application());
  window.set_visible(false);
}

TEST_F(AppWindowsTest, TheMainWindowComesBackIntoTheApplicationWithItsMenuBar) {
  MainWindow main(app);
  EXPECT_EQ(main.window().get_application(), app);
  EXPECT_TRUE(main.window().get_show_menubar());
  // Repeated because a link restored once could still be lost at the next close.
  for (int i = 0; i < 3; ++i) {
    main.present();
    EXPECT_EQ(main.window().get_application(), app) << i;
    main.window().close();  // hides it
    pumpPending();
    EXPECT_FALSE(main.window().get_visible());
  }
  main.present();
  EXPECT_EQ(main.window().get_application(), app);
  main.hide();
}

TEST_F(AppWindowsTest, EveryWindowMadeLaterJoinsWhileShown) {
  {
    // The watch lasts as long as this object, hence the inner block: its end is what lets the last
    // window stay outside the application.
    AppWindows windows(app);
    Gtk::Window popup;
    EXPECT_FALSE(popup.get_application());  // not while it is being made
    // The second round shows that a window dropped on hiding joins again, not just on its first
    // showing.
    for (int i = 0; i < 2; ++i) {
      popup.set_visible(true);
      EXPECT_EQ(popup.get_application(), app) << i;
      popup.set_visible(false);
    }
    Gtk::MessageDialog dialog("question", false, Gtk::MessageType::INFO, Gtk::ButtonsType::NONE, true);
    dialog.present();
    EXPECT_EQ(dialog.get_application(), app);
    dialog.set_visible(false);
  }
  // Once the watch is over, new windows are left alone.
  Gtk::Window later;
  later.set_visible(true);
  EXPECT_FALSE(later.get_application());
  later.set_visible(false);
}

TEST_F(AppWindowsTest, AnUnregisteredApplicationTakesNoWindow) {
  // This application is never registered, so keep() must leave the window unattached even when it
  // is shown.
  auto idle = Gtk::Application::create("ru.quorix.Quorix.AppWindowsIdle", Gio::Application::Flags::NON_UNIQUE);
  Gtk::Window window;
  AppWindows::keep(window, idle);
  window.set_visible(true);
  EXPECT_FALSE(window.get_application());
  window.set_visible(false);
}

}  // namespace

// The self-test's actions and reports bound to what the shell hands in, on real widgets.
#include "selftest/SelfTestBindings.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "alerts/Popup.h"
#include "alerts/PopupView.h"
#include "selftest/SelfTest.h"
#include "base/Files.h"
#include "store/Prefs.h"
#include "support/Pump.h"
#include "support/TempHome.h"

namespace {

const IncomingMessage kMessage{"m1", "t1", "Анна", "shop.example", "Здравствуйте", false};

// Fixture that plays the shell: the bindings point at its counters, its state fields and a real
// Popup, and start() turns them into a running SelfTest.
class SelfTestBindingsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = TempHome::makeDir("debug");
    prefs::domain().set("debugDir", dir.string());
    bindings.lock = [this] { ++locks; };
    bindings.logout = [this] { ++logouts; };
    bindings.popup = [this] { return popup.get(); };
    // Reads the field at the time of the call, so a test can change badge, notified or hidden
    // after start() and see it in the next report.
    bindings.badge = [this] { return badge; };
    bindings.notified = [this] { return notified; };
    bindings.windowHidden = [this] { return hidden; };
    popup->model().onAnswer = [this](const IncomingMessage& m) { answered.push_back(m.id); };
    popup->model().onReply = [this](const IncomingMessage& m, const std::string& text) {
      replied.push_back(m.id + ":" + text);
    };
  }
  void TearDown() override {
    // The harness goes first, while the popup and the window it was bound to still exist.
    harness.reset();
    popup->hide();
    prefs::domain().remove("debugDir");
    pumpPending();
  }
  void start() {
    harness = bindings.start(window);
    ASSERT_NE(harness, nullptr);
  }
  std::string result() { return files::read(dir / "js.txt").value_or("<none>"); }

  std::filesystem::path dir;
  Gtk::Window window;
  std::shared_ptr<Popup> popup = Popup::create();
  SelfTestBindings bindings;
  int locks = 0, logouts = 0;
  std::vector<std::string> answered, replied;
  std::optional<std::string> badge;
  std::vector<std::string> notified;
  bool hidden = false;
  std::shared_ptr<SelfTest> harness;
};

TEST_F(SelfTestBindingsTest, OffWithoutADirectory) {
  prefs::domain().remove("debugDir");
  EXPECT_EQ(bindings.start(window), nullptr);
}

TEST_F(SelfTestBindingsTest, TheShellsActionsAndState) {
  start();
  // run() takes a command directly, with no command file involved.
  harness->run("lock");
  harness->run("logout");
  harness->run("logout");
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(logouts, 2);
  harness->run("state");
  // An unset badge is reported as a dash. Further down, a set one appears as it is and the
  // notified texts are put in quotes.
  EXPECT_EQ(result(), "badge=- notified=[] hidden=false");
  badge = "7";
  notified = {"Анна: привет"};
  hidden = true;
  harness->run("state");
  EXPECT_EQ(result(), "badge=7 notified=[\"Анна: привет\"] hidden=true");
}

TEST_F(SelfTestBindingsTest, ThePopupsActions) {
  start();
  // No message: nothing is sent or answered.
  harness->run("popup-send");
  harness->run("popup-answer");
  EXPECT_TRUE(replied.empty());
  EXPECT_TRUE(answered.empty());

  popup->show(kMessage);
  ASSERT_NE(popup->view(), nullptr);
  harness->run("popup-quick");
  EXPECT_TRUE(popup->model().quick());
  harness->run("popup-text:добрый день");
  EXPECT_EQ(popup->model().text(), "добрый день");
  harness->run("popup-send");
  // Nothing calls replied() here, so the model stays in its sending state; answering must still
  // work from there.
  EXPECT_TRUE(popup->model().sending());
  ASSERT_EQ(replied.size(), 1u);
  EXPECT_EQ(replied[0], "m1:добрый день");
  harness->run("popup-answer");
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0], "m1");
  // The extra widget is the popup's card. The cast brings both sides to the same pointer type for
  // the comparison.
  EXPECT_EQ(harness->extra(), static_cast<Gtk::Widget*>(popup->view()));
}

TEST_F(SelfTestBindingsTest, EmptyBindingsDoNothing) {
  // No member is set. Calling an empty std::function throws, so each binding has to be checked
  // before use; the commands then do nothing and the state report falls back to its defaults.
  SelfTestBindings none;
  harness = none.start(window);
  ASSERT_NE(harness, nullptr);
  for (const char* line : {"lock", "logout", "popup-quick", "popup-send", "popup-answer", "popup-text:x"})
    harness->run(line);
  harness->run("state");
  EXPECT_EQ(result(), "badge=- notified=[] hidden=false");
  EXPECT_EQ(harness->extra(), nullptr);
}

}  // namespace

// Where the cabinet's alerts go, on real widgets: suppression, the popup, the log, the
// notification, the launcher count and a notification's click.
#include "app/AlertRouter.h"

#include <gtest/gtest.h>

#include "alerts/Popup.h"
#include "app/MainWindow.h"
#include "support/FakeDoNotDisturb.h"
#include "support/Pump.h"
#include "support/RecordingBadge.h"
#include "support/RecordingNotifier.h"

namespace {

// The card takes its text from this message's own body, not from the body given to notify(), so
// the two can differ. The id m1 is what the tests look for on the card.
const IncomingMessage kMessage{"m1", "t1", "Анна", "shop.example", "Здравствуйте", false};

// Each test drives one router over a real, still hidden main window. What the router would ask of
// its surroundings comes from the fields below: a test changes a field or the fake and makes the
// next call, then reads the two recorders, the popup's model and the router's log.
class AlertRouterTest : public testing::Test {
 protected:
  // The function links capture the fixture and read its fields when called, not here. So a test
  // may change front, locked, chosen or now after the router exists, and the next alert goes by
  // the new value.
  void SetUp() override {
    AlertRouter::Links links;
    // The notifier is shared: the fixture keeps its own pointer to look at what the router posted
    // and to play the user's clicks through its responses.
    links.notifier = notifier;
    links.badge = badge;
    links.foreground = [this] { return front; };
    links.locked = [this] { return locked; };
    links.quiet = quiet;
    // No sound is played: the count shows whether the chime was let through, and the volume shows
    // what it was asked to play with.
    links.chime = [this](double volume) {
      ++chimes;
      lastVolume = volume;
    };
    links.settings = [this] { return chosen; };
    links.localTime = [this] { return now; };
    router = AlertRouter::create(nullptr, main, std::move(links));
  }
  // The router goes first, while the window and the fields its links refer to still exist. Pending
  // main loop work is then run before the members are destroyed.
  void TearDown() override {
    router.reset();
    pumpPending();
  }
  MainWindow main{nullptr};
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::shared_ptr<RecordingBadge> badge = std::make_shared<RecordingBadge>();
  // All false means that the operator is not looking, so alerts are let through unless a test says
  // otherwise.
  alerts::Foreground front{false, false, false, false};
  bool locked = false;
  std::shared_ptr<FakeDoNotDisturb> quiet = std::make_shared<FakeDoNotDisturb>();
  int chimes = 0;
  double lastVolume = 0;
  alerts::AlertSettings chosen;
  // The structure is zeroed first, since its other fields would otherwise be indeterminate.
  // Weekdays count from Sunday as 0, which makes 2 a Tuesday.
  std::tm now = [] {
    std::tm t{};
    t.tm_wday = 2;  // a Tuesday, at ten
    t.tm_hour = 10;
    return t;
  }();
  // Declared last, so it is also destroyed first among the members, before the window and the
  // fields its links use.
  std::shared_ptr<AlertRouter> router;
};

// Each row changes the default settings in one respect and states all three outcomes, so a switch
// that also silenced another channel would fail its row. Quiet hours hold the chime and the popup
// but let the notification through.
TEST_F(AlertRouterTest, WhatTheOperatorChoseInTheSettings) {
  struct Case {
    const char* name;
    // It is given the clock as well as the settings, because the last row has to move the time.
    std::function<void(alerts::AlertSettings&, std::tm&)> choose;
    bool chime, popup, notification;
    // Expected both on the card and in the notification: turning message texts off must replace
    // the text in both places.
    std::string body;
  };
  // With quiet hours from 9 to 18, the usual hour of 10 falls inside them and the chime and popup
  // stay away. At 19 they are over and all three happen again.
  const std::vector<Case> cases{
      {"nothing chosen", [](auto&, auto&) {}, true, true, true, "Здравствуйте"},
      {"chime off", [](auto& s, auto&) { s.chime = false; }, false, true, true, "Здравствуйте"},
      {"popup off", [](auto& s, auto&) { s.popup = false; }, true, false, true, "Здравствуйте"},
      {"notifications off", [](auto& s, auto&) { s.notifications = false; }, true, true, false, "Здравствуйте"},
      {"texts off the screen", [](auto& s, auto&) { s.messageText = false; }, true, true, true,
       "Новое сообщение от Анна"},
      {"in the quiet hours", [](auto& s, auto&) { s.quietHours = alerts::QuietHours{9, 18}; }, false, false, true,
       "Здравствуйте"},
      {"after them", [](auto& s, auto& t) { s.quietHours = alerts::QuietHours{9, 18}; t.tm_hour = 19; }, true, true,
       true, "Здравствуйте"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the rows, so the settings and the hour go back to their start before
    // each choice. Otherwise the quiet hours of one row would leak into the next.
    chosen = {};
    // The volume is set to a value lastVolume does not start with, so the check below proves that
    // the setting reaches the chime.
    chosen.chimeVolume = 0.3;
    now.tm_hour = 10;
    c.choose(chosen, now);
    chimes = 0;
    // What the previous row left must go too: a card still up would make the row with the popup
    // off fail.
    notifier->posted.clear();
    router->hidePopup();
    router->notify("Анна", "Здравствуйте", "#/dialogs/1", kMessage);
    // The chime is a call of its own. The count of one after both calls shows that notify() does
    // not ring as well.
    router->sound();
    EXPECT_EQ(chimes, c.chime ? 1 : 0);
    if (c.chime) EXPECT_EQ(lastVolume, 0.3);
    // The pointer is taken only when there is a message, as an empty one must not be dereferenced.
    const auto* shown = router->popup().model().message() ? &*router->popup().model().message() : nullptr;
    EXPECT_EQ(shown != nullptr, c.popup);
    if (shown) EXPECT_EQ(shown->body, c.body);
    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(notifier->posted.size(), c.notification ? 1u : 0u);
    if (c.notification) EXPECT_EQ(notifier->posted[0].body, c.body);
  }
}

TEST_F(AlertRouterTest, NothingWhileTheOperatorLooksAtTheCabinet) {
  // Visible, focused, active and not minimized: together these count as looking at the cabinet,
  // and then even the log stays empty.
  front = {true, true, true, false};
  router->notify("Анна", "Здравствуйте", "#/dialogs/1", kMessage);
  EXPECT_TRUE(router->notified().empty());
  EXPECT_TRUE(notifier->posted.empty());
  EXPECT_FALSE(router->popup().model().message());
}

// The 250 characters are cut to 200 for the notification only. The log line is the title, a colon
// and the whole body. The route serves as the notification's id too, which is how a later click or
// answer finds its conversation.
TEST_F(AlertRouterTest, AnAlertGoesToThePopupTheLogAndANotification) {
  router->notify("Анна", std::string(250, 'x'), "#/dialogs/1", kMessage);
  ASSERT_EQ(notifier->posted.size(), 1u);
  EXPECT_EQ(notifier->posted[0].id, "#/dialogs/1");
  EXPECT_EQ(notifier->posted[0].route, "#/dialogs/1");
  EXPECT_EQ(notifier->posted[0].body, std::string(200, 'x'));
  ASSERT_EQ(router->notified().size(), 1u);
  EXPECT_EQ(router->notified()[0], "Анна: " + std::string(250, 'x'));
  ASSERT_TRUE(router->popup().model().message());
  EXPECT_EQ(router->popup().model().message()->id, "m1");
  EXPECT_EQ(router->popup().anchor, &main.window());

  // Hiding drops the message as well as the panel's visibility. The panel itself stays and can
  // still be asked.
  router->hidePopup();
  EXPECT_FALSE(router->popup().model().message());
  EXPECT_FALSE(router->popup().panel()->get_visible());
}

// Two separate reasons for no card: the first alert carries no message, the second comes while
// locked. Neither holds back the notification or the log entry, hence two of each at the end.
TEST_F(AlertRouterTest, UnderThePinOrWithoutAMessageNoPopup) {
  router->notify("Quorix", "без id", "#/dialogs", std::nullopt);
  EXPECT_FALSE(router->popup().model().message());
  locked = true;
  router->notify("Анна", "раз", "#/dialogs", kMessage);
  EXPECT_FALSE(router->popup().model().message());
  EXPECT_EQ(notifier->posted.size(), 2u);
  EXPECT_EQ(router->notified().size(), 2u);
}

TEST_F(AlertRouterTest, WithoutANotifierTheRestStillHappens) {
  // With empty links there is no notifier, badge, clock or settings to ask. The log and the badge
  // label are kept by the router itself and must work without them.
  auto bare = AlertRouter::create(nullptr, main, {});
  bare->notify("Анна", "раз", "#/dialogs", kMessage);
  EXPECT_EQ(bare->notified().size(), 1u);
  bare->badge(4);
  EXPECT_EQ(bare->badgeLabel(), "4");
}

TEST_F(AlertRouterTest, TheCountGoesToTheLauncherAndAwayOnce) {
  router->clearBadge();  // no count yet: nothing to take away
  EXPECT_TRUE(badge->counts.empty());
  router->badge(3);
  EXPECT_EQ(router->badgeLabel(), "3");
  router->badge(0);
  EXPECT_EQ(router->badgeLabel(), std::nullopt);
  router->badge(120);
  EXPECT_EQ(router->badgeLabel(), "99+");
  router->clearBadge();
  EXPECT_EQ(router->badgeLabel(), std::nullopt);
  // The launcher gets the number itself, 120, while the label is shortened to 99+. A count of zero
  // and clearBadge() both arrive as no value, and the first clearBadge() left no entry at all.
  std::vector<std::optional<long long>> expected{3, std::nullopt, 120, std::nullopt};
  EXPECT_EQ(badge->counts, expected);
}

TEST_F(AlertRouterTest, OnlyReplyResultsReachThePopup) {
  router->notify("Анна", "раз", "#/dialogs", kMessage);
  auto& model = router->popup().model();
  // Quick reply and a text come before send(), so that a reply is under way when the results
  // arrive.
  model.setQuick(true);
  model.setText("ответ");
  model.send(*model.message());
  // A failed result of another request must not end the sending, nor put its error on the card.
  router->actionResult("answer", false, "нет");
  EXPECT_TRUE(model.sending());
  router->actionResult("reply", true, std::nullopt);
  EXPECT_FALSE(model.message());
}

TEST_F(AlertRouterTest, AClickOrAnAnswerBringsTheWindowBack) {
  EXPECT_FALSE(main.window().get_visible());
  router->open("#/dialogs/1");
  EXPECT_TRUE(main.window().get_visible());
  // Hidden again, so that the window's return below can only come from the card's answer.
  main.hide();
  router->notify("Анна", "раз", "#/dialogs", kMessage);
  router->popup().model().onAnswer(*router->popup().model().message());
  EXPECT_TRUE(main.window().get_visible());
  EXPECT_FALSE(router->popup().model().message());
}

TEST_F(AlertRouterTest, TheWindowSystemDecidesWithoutAnAnswerPutIn) {
  auto own = AlertRouter::create(nullptr, main, {});
  auto f = own->foreground();
  EXPECT_FALSE(f.windowVisible);
  EXPECT_FALSE(f.windowFocused);
  EXPECT_FALSE(f.appActive);
  // The window system shows the window in its own time, so the test pumps until it is visible.
  // Focus is not waited for, as the window manager decides that.
  main.present();
  ASSERT_TRUE(pumpUntil([&] { return own->foreground().windowVisible; }));
}

// A second visitor with another id, so that the order in which held messages come up can be told.
const IncomingMessage kOther{"m2", "t2", "Борис", "shop.example", "Есть доставка?", false};

TEST_F(AlertRouterTest, DoNotDisturbHoldsTheChimeAndThePopupButNotTheNotificationOrTheCount) {
  // One chime before the quiet, so the unchanged count of 1 below shows that quiet, and not a dead
  // link, held the later one.
  router->sound();
  EXPECT_EQ(chimes, 1);
  quiet->set({std::nullopt, true, std::nullopt});  // dunst paused
  EXPECT_TRUE(router->quiet());
  router->notify("Анна", "раз", "#/dialogs/m1", kMessage);
  router->sound();
  router->badge(1);
  router->notify("Борис", "два", "#/dialogs/m2", kOther);
  EXPECT_EQ(chimes, 1);
  EXPECT_FALSE(router->popup().model().message());
  // The panel may not exist yet, since no card has been shown in this test, so the pointer is
  // tested first.
  EXPECT_FALSE(router->popup().panel() && router->popup().panel()->get_visible());
  EXPECT_EQ(notifier->posted.size(), 2u);
  EXPECT_EQ(router->badgeLabel(), "1");
  EXPECT_EQ(router->notified().size(), 2u);

  // The quiet is over: the first held message comes up, the other waits behind it.
  quiet->set({std::nullopt, false, std::nullopt});
  // No pumping in between: the end of the quiet has to release the held messages within set()
  // itself.
  ASSERT_TRUE(router->popup().model().message());
  EXPECT_EQ(router->popup().model().message()->id, "m1");
  EXPECT_EQ(router->popup().model().waiting().size(), 1u);
  EXPECT_TRUE(router->popup().panel()->get_visible());
  // Closing a card brings up the next waiting one. Only the second close leaves the popup empty
  // and hidden.
  router->popup().model().onClose();
  EXPECT_EQ(router->popup().model().message()->id, "m2");
  router->popup().model().onClose();
  EXPECT_FALSE(router->popup().model().message());
  EXPECT_FALSE(router->popup().panel()->get_visible());
  router->sound();
  // The chime held during the quiet is not made up for: the count goes from 1 to 2 by this one
  // call.
  EXPECT_EQ(chimes, 2);

  // One signal is enough for quiet, whichever it is. The third has the opposite sense: there false
  // means quiet, while in the first two true does.
  for (QuietSignals on : std::vector<QuietSignals>{{true, std::nullopt, std::nullopt}, {std::nullopt, std::nullopt, false}}) {
    quiet->set(on);
    router->sound();
    EXPECT_EQ(chimes, 2);
  }
}

TEST_F(AlertRouterTest, ASessionEndedWhileNotLookingIsOneNotificationWhoseClickBringsTheWindow) {
  router->sessionEnded("Сессия закончилась — войдите снова");
  ASSERT_EQ(notifier->posted.size(), 1u);
  EXPECT_EQ(notifier->posted[0].title, "Сеанс завершён");
  EXPECT_EQ(notifier->posted[0].body, "Сессия закончилась — войдите снова");
  // No conversation belongs to this notice, so its route is empty, and a click hands that empty
  // route back. It must still bring up the window.
  EXPECT_EQ(notifier->posted[0].route, "");
  EXPECT_FALSE(notifier->posted[0].conversation);
  // The end of a session is no visitor's alert and stays out of the alert log.
  EXPECT_TRUE(router->notified().empty());
  ASSERT_TRUE(notifier->responses.open);
  notifier->responses.open("");
  EXPECT_TRUE(main.window().get_visible());

  front = {true, true, true, false};
  router->sessionEnded("Сессия закончилась — войдите снова");
  EXPECT_EQ(notifier->posted.size(), 1u) << "the operator sees the sign-in screen";
}

TEST_F(AlertRouterTest, AVisitorsNotificationOffersAnswerAndLater) {
  // Whether a notification is a conversation follows from the message given with it, not from its
  // title or route: the second alert, without a message, is none.
  router->notify("Анна", "раз", "#/dialogs/m1", kMessage);
  ASSERT_EQ(notifier->posted.size(), 1u);
  EXPECT_TRUE(notifier->posted[0].conversation);
  router->notify("Quorix", "без id", "#/dialogs", std::nullopt);
  EXPECT_FALSE(notifier->posted[1].conversation);

  // «Ответить» takes the conversation like the popup's «Ответ»: the card goes, the window comes.
  ASSERT_TRUE(notifier->responses.answer);
  // The argument is the id the notification was posted with, that is, its route.
  notifier->responses.answer("#/dialogs/m1");
  EXPECT_TRUE(main.window().get_visible());
  EXPECT_FALSE(router->popup().model().message());
}

}  // namespace

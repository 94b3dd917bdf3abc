// The shell's alert path: suppression, popup, alert log, notification, launcher badge.
#include <gtest/gtest.h>

#include "alerts/Popup.h"
#include "BuildConfig.h"
#include "app/AppDelegate.h"
#include "app/rules/ShellRules.h"
#include "platform/linux/DesktopPlatform.h"
#include "store/Prefs.h"
#include "signin/rules/SignInNotes.h"
#include "store/Store.h"
#include "support/Language.h"
#include "support/Pump.h"
#include "support/RecordingBadge.h"
#include "support/RecordingNotifier.h"
#include "support/SignedIn.h"

namespace {

const IncomingMessage kMessage{"m1", "t1", "Анна", "shop.example", "Здравствуйте", false};

// The whole shell runs here, with only the notifier, the launcher badge and the answer about the
// foreground replaced. Alerts enter through pageAlerts(), as the page's own would. That works only
// while the cabinet exists, since its link to the alerts is a weak one that has to be locked.
class AlertsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The sign-in and the server address are stored before the shell is created, so that they are
    // in place when it launches and starts the cabinet.
    SignedIn{}.save();
    prefs::domain().set("server", "http://127.0.0.1:9");  // nothing there: the page never loads
    notifier = std::make_shared<RecordingNotifier>();
    badge = std::make_shared<RecordingBadge>();
    const std::string id = shell::applicationId(buildconfig::kBundleId, prefs::profile());
    // The platform is made in full first, then its notifier and badge are exchanged for the
    // recorders, before the shell takes it over.
    AppDelegate::Collaborators collaborators{desktop::makePlatform(nullptr, id, prefs::profile())};
    collaborators.platform.notifier = notifier;
    collaborators.platform.badge = badge;
    collaborators.foreground = [this] { return front; };
    shell = AppDelegate::create(nullptr, std::move(collaborators));
    shell->launch();
    // The tests need the cabinet from their first line, as pageAlerts() goes through it.
    shell->startCabinet();
  }
  // The shell holds a function that reads this fixture's front, so it must be gone before the
  // fields are.
  void TearDown() override {
    shell.reset();
    pumpPending();
  }
  // Where the cabinet's page sends what it reports for the alerts.
  CabinetAlerts& pageAlerts() { return *shell->cabinet()->alerts.lock(); }
  std::shared_ptr<AppDelegate> shell;
  std::shared_ptr<RecordingNotifier> notifier;
  std::shared_ptr<RecordingBadge> badge;
  alerts::Foreground front{false, false, false, false};
};

TEST_F(AlertsTest, LookingAtTheCabinetSuppressesEverything) {
  front = {true, true, true, false};
  pageAlerts().notify("Анна", "Здравствуйте", "#/dialogs/1", kMessage);
  EXPECT_TRUE(shell->notified().empty());
  EXPECT_TRUE(notifier->posted.empty());
  EXPECT_FALSE(shell->popup().model().message());
  // Visible, focused and active are still true here. Being minimized outweighs them, and the same
  // alert now goes through.
  front.windowMinimized = true;
  pageAlerts().notify("Анна", "Здравствуйте", "#/dialogs/1", kMessage);
  EXPECT_EQ(shell->notified().size(), 1u);
}

TEST_F(AlertsTest, AnAlertRaisesPopupLogAndNotification) {
  std::string body(250, 'x');
  pageAlerts().notify("Анна", body, "#/dialogs/1", kMessage);
  ASSERT_EQ(notifier->posted.size(), 1u);
  EXPECT_EQ(notifier->posted[0].id, "#/dialogs/1");
  EXPECT_EQ(notifier->posted[0].route, "#/dialogs/1");
  EXPECT_EQ(notifier->posted[0].title, "Анна");
  EXPECT_EQ(notifier->posted[0].body, std::string(200, 'x'));
  ASSERT_EQ(shell->notified().size(), 1u);
  EXPECT_EQ(shell->notified()[0], "Анна: " + body);  // whole in the log
  ASSERT_TRUE(shell->popup().model().message());
  // The card shows the message's own body, not the 250 characters given to notify().
  EXPECT_EQ(shell->popup().model().message()->body, kMessage.body);
  ASSERT_NE(shell->popup().panel(), nullptr);
  EXPECT_TRUE(shell->popup().panel()->get_visible());

  auto later = kMessage;
  later.id = "m2";
  pageAlerts().notify("Анна", "ещё", "#/dialogs/1", later);  // same route: same id
  // The recorder keeps both posts, so there are two entries. The equal ids are what lets a desktop
  // put the second in place of the first.
  EXPECT_EQ(notifier->posted.size(), 2u);
  EXPECT_EQ(notifier->posted[1].id, "#/dialogs/1");
  // The newer message from the same tab is on the card at once, without the first having been
  // closed.
  EXPECT_EQ(shell->popup().model().message()->id, "m2");
}

TEST_F(AlertsTest, LockedOrWithoutAMessageThereIsNoPopup) {
  pageAlerts().notify("Quorix", "без id", "#/dialogs", std::nullopt);
  EXPECT_FALSE(shell->popup().model().message());
  EXPECT_EQ(notifier->posted.size(), 1u);
  // Cleared so that the locked case can again expect exactly one post. The log has no such reset,
  // so its size is noted and compared instead.
  notifier->posted.clear();
  shell->popup().hide();
  // Reset the log count for the locked case below.
  const size_t before = shell->notified().size();
  shell->lock();
  pageAlerts().notify("Анна", "раз", "#/dialogs", kMessage);
  EXPECT_FALSE(shell->popup().model().message());
  EXPECT_EQ(notifier->posted.size(), 1u);
  EXPECT_EQ(shell->notified().size(), before + 1);
}

TEST_F(AlertsTest, LockAndSignOutHideThePopup) {
  pageAlerts().notify("Анна", "раз", "#/dialogs", kMessage);
  // The card must be seen up first, or the checks after the lock would prove nothing.
  ASSERT_TRUE(shell->popup().panel()->get_visible());
  // A visitor's text must not stay readable over the PIN screen, so locking drops the message
  // along with the panel.
  shell->lock();
  EXPECT_FALSE(shell->popup().panel()->get_visible());
  EXPECT_FALSE(shell->popup().model().message());
}

TEST_F(AlertsTest, OnlyReplyResultsReachThePopup) {
  pageAlerts().notify("Анна", "раз", "#/dialogs", kMessage);
  auto& model = shell->popup().model();
  model.setQuick(true);
  model.setText("ответ");
  model.send(*model.message());
  // The request's name is compared exactly: an empty one, another case or a trailing space is not
  // a reply. Even a success under such a name leaves the card sending.
  for (std::string other : {"", "answer", "Reply", "reply "}) {
    pageAlerts().actionResult(other, true, std::nullopt);
    EXPECT_TRUE(model.sending()) << other;
  }
  // A failure keeps the card and puts the text on it, so that the operator can try again. A
  // success then takes the card away.
  pageAlerts().actionResult("reply", false, "Не доставлено");
  EXPECT_EQ(model.error(), "Не доставлено");
  pageAlerts().actionResult("reply", true, std::nullopt);
  EXPECT_FALSE(model.message());
}

TEST_F(AlertsTest, BadgeIsPublished) {
  pageAlerts().badge(3);
  // The launcher is given 150 as it is; shortening to 99+ concerns only the label.
  pageAlerts().badge(150);
  pageAlerts().badge(0);
  ASSERT_EQ(badge->counts.size(), 3u);
  EXPECT_EQ(badge->counts[0], 3);
  EXPECT_EQ(badge->counts[1], 150);
  EXPECT_EQ(badge->counts[2], std::nullopt);
  // The count was just cleared, so a new one is set. Without it the last entry would be empty
  // whether or not stopCabinet() took the count away.
  pageAlerts().badge(5);
  shell->stopCabinet();
  EXPECT_EQ(badge->counts.back(), std::nullopt);
  EXPECT_EQ(shell->badge(), std::nullopt);
}

TEST_F(AlertsTest, AReplyTypedInANotificationGoesThroughThePageAndAFailureComesUpOnTheCard) {
  auto other = kMessage;
  other.id = "m2";
  other.visitor = "Борис";
  pageAlerts().notify("Борис", "Есть доставка?", "#/dialogs/m2", other);
  // The card is closed before the reply, so that its return below can only be the work of the
  // failure.
  shell->popup().model().onClose();
  ASSERT_FALSE(shell->popup().model().message());
  ASSERT_TRUE(notifier->responses.reply);
  // The blanks around the text are there to be trimmed: the card later shows it without them.
  notifier->responses.reply("#/dialogs/m2", "  Да, везём ");
  notifier->responses.reply("#/dialogs/unknown", "кому?");  // no such notification: nothing sent
  // The result names only the kind of request, not the conversation. The shell has to remember
  // which notification the reply came from, and brings back m2 with the text ready for another
  // try.
  pageAlerts().actionResult("reply", false, std::string("Не доставлено"));
  ASSERT_TRUE(shell->popup().model().message());
  EXPECT_EQ(shell->popup().model().message()->id, "m2");
  EXPECT_TRUE(shell->popup().model().quick());
  EXPECT_EQ(shell->popup().model().text(), "Да, везём");
  EXPECT_EQ(shell->popup().model().error(), "Не доставлено");
  EXPECT_TRUE(shell->popup().panel()->get_visible());

  // A success of a notification's reply leaves the card alone.
  shell->popup().model().onClose();
  // The result is fed in by hand again. With no card up, a success has nothing to close and must
  // not open one either.
  notifier->responses.reply("#/dialogs/m2", "Ещё раз");
  pageAlerts().actionResult("reply", true, std::nullopt);
  EXPECT_FALSE(shell->popup().model().message());
}

// In each language: the notification's texts are the operator's.
class SessionEndedTest : public AlertsTest, public testing::WithParamInterface<const char*> {};

// The count is set to 3 beforehand so that its clearing shows. The operator is not looking, so the
// end of the session is told in a notification, exactly once, and the shell goes to the sign-in
// screen.
TEST_P(SessionEndedTest, WhileHiddenItNotifiesOnceAndClearsTheCount) {
  // It has to exist before the note is translated below, as it sets the language for its scope.
  // Called with both texts, it gives the one for the current language.
  InLanguage say(GetParam());
  pageAlerts().badge(3);
  // The note as the navigation policy hands it over.
  shell->cabinetSignedOut(_(signin::kNoteSessionOver));
  ASSERT_EQ(notifier->posted.size(), 1u);
  EXPECT_EQ(notifier->posted[0].title, say("Сеанс завершён", "Session Ended"));
  EXPECT_EQ(notifier->posted[0].body,
            say("Сессия закончилась — войдите снова", "Your session has ended. Sign in again"));
  EXPECT_EQ(shell->badge(), std::nullopt);
  ASSERT_FALSE(badge->counts.empty());
  EXPECT_EQ(badge->counts.back(), std::nullopt);
  EXPECT_EQ(shell->screen(), AppDelegate::Screen::login);
}
// Runs the test once for each entry of kLanguages.
INSTANTIATE_TEST_SUITE_P(Languages, SessionEndedTest, testing::ValuesIn(kLanguages));

}  // namespace

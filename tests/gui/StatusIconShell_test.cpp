// The shell's side of the status icon: clicks on the icon and its menu, the counts it shows.
#include <gtest/gtest.h>

#include "BuildConfig.h"
#include "alerts/Popup.h"
#include "app/AppDelegate.h"
#include "app/rules/ShellRules.h"
#include "platform/core/StatusIcon.h"
#include "platform/linux/DesktopPlatform.h"
#include "store/Prefs.h"
#include "support/Loopback.h"
#include "support/Pump.h"
#include "support/SignedIn.h"

namespace {

class RecordingStatusIcon : public StatusIcon {
 public:
  void setCounts(long long unread, long long inbox) override { counts.emplace_back(unread, inbox); }
  void setReplyOffered(bool on) override { replyOffered = on; }
  std::vector<std::pair<long long, long long>> counts;
  bool replyOffered = false;
};

class StatusIconShellTest : public testing::Test {
 protected:
  void SetUp() override {
    SignedIn::forget();
    prefs::domain().set("server", closed_.origin());
    const std::string id = shell::applicationId(buildconfig::kBundleId, prefs::profile());
    Platform platform = desktop::makePlatform(nullptr, id, prefs::profile());
    EXPECT_EQ(platform.statusIcon, nullptr) << "no icon without an application";
    platform.statusIcon = icon_;
    shell_ = AppDelegate::create(nullptr, {platform});
  }
  void TearDown() override {
    shell_.reset();
    pumpPending();
  }
  // Where the cabinet's page sends what it reports for the alerts.
  CabinetAlerts& pageAlerts() { return *shell_->cabinet()->alerts.lock(); }
  loopback::ClosedPort closed_;
  std::shared_ptr<RecordingStatusIcon> icon_ = std::make_shared<RecordingStatusIcon>();
  std::shared_ptr<AppDelegate> shell_;
};

TEST_F(StatusIconShellTest, AClickBringsAWindowNotInUseAndOpenShowsIt) {
  shell_->launch();
  ASSERT_TRUE(icon_->onActivate && icon_->onOpen && icon_->onReply && icon_->onLock && icon_->onQuit);
  ASSERT_TRUE(shell_->window().get_visible());
  // No window manager gives the window the focus here: shown but not in use, a click brings it
  // forward instead of hiding it (the end-to-end tests hide one in front, under a real panel).
  ASSERT_FALSE(shell_->window().is_active());
  icon_->onActivate();
  EXPECT_TRUE(shell_->window().get_visible());
  shell_->window().set_visible(false);
  icon_->onActivate();
  EXPECT_TRUE(shell_->window().get_visible());
  icon_->onOpen();
  EXPECT_TRUE(shell_->window().get_visible());
  shell_->window().set_visible(false);
  icon_->onOpen();
  EXPECT_TRUE(shell_->window().get_visible());
}

TEST_F(StatusIconShellTest, LockPutsThePinOverTheCabinetAndTheCountsFollowThePage) {
  SignedIn{}.save();
  shell_->launch();
  icon_->onLock();  // no cabinet: nothing to lock
  EXPECT_EQ(shell_->lockView(), nullptr);
  shell_->startCabinet();
  pageAlerts().counts(3, 1);
  icon_->onLock();
  EXPECT_NE(shell_->lockView(), nullptr);
  shell_->stopCabinet();
  EXPECT_EQ(icon_->counts, (std::vector<std::pair<long long, long long>>{{3, 1}, {0, 0}}));
}

TEST_F(StatusIconShellTest, ReplyIsOfferedWhileACardWaitsAndOpensItsReplyField) {
  SignedIn{}.save();
  shell_->launch();
  shell_->startCabinet();
  EXPECT_FALSE(icon_->replyOffered);
  icon_->onReply();  // no card: nothing to answer
  EXPECT_FALSE(shell_->popup().model().quick());

  pageAlerts().notify("Анна", "Здравствуйте", "#/dialogs/1",
                        IncomingMessage{"m1", "t1", "Анна", "shop.example", "Здравствуйте", false});
  ASSERT_TRUE(shell_->popup().model().message());
  EXPECT_TRUE(icon_->replyOffered);
  icon_->onReply();
  EXPECT_TRUE(shell_->popup().model().quick());
  ASSERT_NE(shell_->popup().panel(), nullptr);
  EXPECT_TRUE(shell_->popup().panel()->get_visible());

  // Under the PIN there is no card to answer.
  icon_->onLock();
  ASSERT_NE(shell_->lockView(), nullptr);
  EXPECT_FALSE(icon_->replyOffered);
}

TEST_F(StatusIconShellTest, CallbacksOutlivingTheShellDoNothing) {
  shell_->launch();
  shell_.reset();
  pumpPending();
  icon_->onActivate();
  icon_->onOpen();
  icon_->onReply();
  icon_->onLock();
  icon_->onQuit();
}

}  // namespace

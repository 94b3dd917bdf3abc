// The shell's side of the status icon: clicks on the icon and its menu, the counts it shows.
#include <gtest/gtest.h>

#include "BuildConfig.h"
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
  // Keeps every call in order, so a test can compare the whole history and notice a superfluous
  // update.
  void setCounts(long long unread, long long inbox) override { counts.emplace_back(unread, inbox); }
  std::vector<std::pair<long long, long long>> counts;
};

class StatusIconShellTest : public testing::Test {
 protected:
  void SetUp() override {
    SignedIn::forget();
    prefs::domain().set("server", closed_.origin());
    const std::string id = shell::applicationId(buildconfig::kBundleId, prefs::profile());
    Platform platform = desktop::makePlatform(nullptr, id, prefs::profile());
    EXPECT_EQ(platform.statusIcon, nullptr) << "no icon without an application";
    // The recording icon goes in before the shell is created, because the shell receives its
    // platform there. Each test launches by itself, after preparing the store.
    platform.statusIcon = icon_;
    shell_ = AppDelegate::create(nullptr, {platform});
  }
  void TearDown() override {
    shell_.reset();
    pumpPending();
  }
  loopback::ClosedPort closed_;
  // The fixture shares ownership, so the icon and its callbacks remain after the shell is gone.
  std::shared_ptr<RecordingStatusIcon> icon_ = std::make_shared<RecordingStatusIcon>();
  std::shared_ptr<AppDelegate> shell_;
};

TEST_F(StatusIconShellTest, AClickShowsOrHidesTheWindowAndOpenShowsIt) {
  shell_->launch();
  // Calling an empty std::function throws, so the test stops here if the launch left a callback
  // unset.
  ASSERT_TRUE(icon_->onActivate && icon_->onOpen && icon_->onLock && icon_->onQuit);
  ASSERT_TRUE(shell_->window().get_visible());
  icon_->onActivate();
  EXPECT_FALSE(shell_->window().get_visible());
  icon_->onActivate();
  EXPECT_TRUE(shell_->window().get_visible());
  // Unlike a click, opening does not toggle: a visible window stays visible.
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
  shell_->cabinetCounts(3, 1);
  icon_->onLock();
  EXPECT_NE(shell_->lockView(), nullptr);
  shell_->stopCabinet();
  // Stopping the cabinet sends zeros, and locking adds no entry of its own.
  EXPECT_EQ(icon_->counts, (std::vector<std::pair<long long, long long>>{{3, 1}, {0, 0}}));
}

TEST_F(StatusIconShellTest, CallbacksOutlivingTheShellDoNothing) {
  shell_->launch();
  shell_.reset();
  pumpPending();
  // There is nothing to compare: the test passes if these calls return without touching the
  // destroyed shell.
  icon_->onActivate();
  icon_->onOpen();
  icon_->onLock();
  icon_->onQuit();
}

}  // namespace

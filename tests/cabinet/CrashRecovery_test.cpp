// The page's web process ending again and again, on a manual clock.
#include "cabinet/rules/CrashRecovery.h"

#include <gtest/gtest.h>

#include "support/ManualLoop.h"

namespace {

using cabinet::CrashRecovery;

class CrashRecoveryTest : public testing::Test {
 protected:
  std::shared_ptr<ManualLoop> loop = ManualLoop::install();
  int reloads = 0;
  CrashRecovery recovery{[this] { ++reloads; }};

  // Ends the process and lets the reload that follows run; the delay it waited.
  double crashAndReload() {
    recovery.crashed();
    EXPECT_TRUE(recovery.reloadPending());
    const int before = reloads;
    const double delay = recovery.lastDelay();
    loop->advance(delay - 0.01);
    EXPECT_EQ(reloads, before) << "not before " << delay << " s";
    loop->advance(0.01);
    EXPECT_EQ(reloads, before + 1);
    return delay;
  }
};

TEST_F(CrashRecoveryTest, ReloadsAfterOneTwoFourAndEightSecondsThenStopsAtTheFifthEnd) {
  EXPECT_DOUBLE_EQ(crashAndReload(), 1);
  EXPECT_DOUBLE_EQ(crashAndReload(), 2);
  EXPECT_DOUBLE_EQ(crashAndReload(), 4);
  EXPECT_DOUBLE_EQ(crashAndReload(), 8);
  EXPECT_FALSE(recovery.stopped());
  recovery.crashed();  // the fifth within two minutes
  EXPECT_TRUE(recovery.stopped());
  EXPECT_FALSE(recovery.reloadPending());
  loop->advance(600);
  EXPECT_EQ(reloads, 4);
  EXPECT_TRUE(recovery.stopped()) << "waits for the operator";
}

TEST_F(CrashRecoveryTest, EndsSpreadOverMoreThanTwoMinutesGoOnWithTheDelayUpToThirtySeconds) {
  std::vector<double> delays;
  for (int i = 0; i < 8; ++i) {
    delays.push_back(crashAndReload());
    loop->advance(100 - delays.back());  // the next end 100 s after this one
  }
  EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 30, 30, 30}));
  EXPECT_FALSE(recovery.stopped());
}

TEST_F(CrashRecoveryTest, AQuietTwoMinutesStartsOverAtOneSecond) {
  crashAndReload();
  crashAndReload();
  crashAndReload();
  loop->advance(CrashRecovery::kWindowSeconds);
  EXPECT_DOUBLE_EQ(crashAndReload(), 1);
  EXPECT_DOUBLE_EQ(crashAndReload(), 2);
}

TEST_F(CrashRecoveryTest, FiveEndsCountOnlyWithinTwoMinutes) {
  for (int i = 0; i < 4; ++i) crashAndReload();  // 1+2+4+8 = 15 s
  loop->advance(CrashRecovery::kWindowSeconds - 15);  // the first end is now two minutes old
  recovery.crashed();
  EXPECT_FALSE(recovery.stopped()) << "the first end has been forgotten";
  EXPECT_TRUE(recovery.reloadPending());
}

TEST_F(CrashRecoveryTest, TheOperatorsReloadForgetsWhatCameBefore) {
  for (int i = 0; i < 4; ++i) crashAndReload();
  recovery.crashed();
  ASSERT_TRUE(recovery.stopped());
  recovery.reset();
  EXPECT_FALSE(recovery.stopped());
  EXPECT_DOUBLE_EQ(crashAndReload(), 1);

  recovery.crashed();
  recovery.reset();  // a pending reload is the operator's now
  EXPECT_FALSE(recovery.reloadPending());
  loop->advance(60);
  EXPECT_EQ(reloads, 5);
}

TEST_F(CrashRecoveryTest, NothingRunsAfterTheOwnerIsGone) {
  auto owned = std::make_unique<CrashRecovery>([this] { ++reloads; });
  owned->crashed();
  owned.reset();
  loop->advance(600);
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(loop->activeTimers(), 0u);
}

}  // namespace

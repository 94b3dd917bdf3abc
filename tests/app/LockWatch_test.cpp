// The client locks with the desktop and after the idle time of "lockAfterIdle", on a manual clock.
#include "app/rules/LockWatch.h"

#include <gtest/gtest.h>

#include "platform/core/DesktopLock.h"
#include "store/PrefKeys.h"
#include "store/Prefs.h"
#include "support/ManualLoop.h"

namespace {

// A desktop whose lock the test throws and whose idle time it sets (nothing: it does not say).
class FakeDesktopLock : public DesktopLock {
 public:
  // The callback handed to watch(), kept so that a test can play the desktop. It is empty again
  // once the watch is gone.
  std::function<void(Cause)> locked;
  std::optional<double> idle;
  // Counts the questions about idle time, so a test can show that none was put.
  int asked = 0;

  void watch(std::function<void(Cause)> callback) override { locked = std::move(callback); }
  void idleSeconds(std::function<void(std::optional<double>)> done) override {
    ++asked;
    // The answer comes through the loop and not from inside the call, so the caller has to cope
    // with a late reply. `idle` is copied when asked; changing it afterwards does not alter an
    // answer under way.
    MainLoop::current().post([done = std::move(done), idle = idle] { done(idle); });
  }
};

class LockWatchTest : public testing::Test {
 protected:
  // Preferences outlive a single test, so minutes set by an earlier one are cleared. The watch
  // already exists by now, since member initialisers run before SetUp.
  void SetUp() override { prefs::domain().remove(prefs::keys::kLockAfterIdle); }
  // Declaration order matters: the manual loop is installed before the watch is created, and
  // members are destroyed in reverse, so the watch goes before the desktop and the loop.
  std::shared_ptr<ManualLoop> loop = ManualLoop::install();
  std::shared_ptr<FakeDesktopLock> desktop = std::make_shared<FakeDesktopLock>();
  int locks = 0;
  // The minutes come through a function and not as a number, so the tests can set the preference
  // after the watch was made.
  std::shared_ptr<shell::LockWatch> watch = shell::LockWatch::create(
      desktop, [] { return prefs::domain().integer(prefs::keys::kLockAfterIdle); }, [this] { ++locks; });
};

TEST_F(LockWatchTest, EveryLockOfTheDesktopLocks) {
  ASSERT_TRUE(desktop->locked);
  desktop->locked(DesktopLock::Cause::screen);
  desktop->locked(DesktopLock::Cause::sleep);
  EXPECT_EQ(locks, 2) << "the shell's lock does nothing while locked";
  watch.reset();
  EXPECT_FALSE(desktop->locked) << "a dropped watch is no longer told";
}

TEST(LockWatchCauses, EachCauseLocksOnlyWhileTheOperatorFollowsIt) {
  auto loop = ManualLoop::install();
  auto desktop = std::make_shared<FakeDesktopLock>();
  struct Case {
    bool screen, sleep;
  };
  // The filter passed as the fourth argument is asked with the cause of the lock. Screen is thrown
  // before sleep, so the second count adds to the first: with only sleep followed it goes 0, then
  // 1.
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << ", sleep " << c.sleep);
    int locks = 0;
    auto watch = shell::LockWatch::create(
        desktop, [] { return 0LL; }, [&] { ++locks; },
        [&](DesktopLock::Cause cause) { return cause == DesktopLock::Cause::sleep ? c.sleep : c.screen; });
    desktop->locked(DesktopLock::Cause::screen);
    EXPECT_EQ(locks, c.screen ? 1 : 0);
    desktop->locked(DesktopLock::Cause::sleep);
    EXPECT_EQ(locks, (c.screen ? 1 : 0) + (c.sleep ? 1 : 0));
  }
}

TEST_F(LockWatchTest, NoIdleLockUnlessTheMinutesAreSet) {
  // An hour of idle time would pass any short limit, so only the unset preference, and later the
  // stored 0, can keep the lock away. With no minutes set the desktop is not even asked.
  desktop->idle = 3600;
  loop->advance(3600);
  EXPECT_EQ(locks, 0);
  EXPECT_EQ(desktop->asked, 0);
  prefs::domain().set(prefs::keys::kLockAfterIdle, 0LL);
  loop->advance(600);
  EXPECT_EQ(locks, 0);
}

TEST_F(LockWatchTest, TheDesktopsIdleTimeLocksOnceWhenItPassesTheMinutes) {
  // Five minutes are 300 s and the limit is inclusive: 299 does not lock, 300 does. An idle time
  // back under the limit ends the spell, so after 2 the later 301 locks a second time.
  prefs::domain().set(prefs::keys::kLockAfterIdle, 5LL);
  desktop->idle = 299;
  loop->advance(shell::LockWatch::kCheckSeconds);
  EXPECT_EQ(locks, 0);
  desktop->idle = 300;
  loop->advance(shell::LockWatch::kCheckSeconds);
  EXPECT_EQ(locks, 1);
  desktop->idle = 900;
  loop->advance(600);
  EXPECT_EQ(locks, 1) << "once per spell away";
  desktop->idle = 2;  // back, then away again
  loop->advance(shell::LockWatch::kCheckSeconds);
  desktop->idle = 301;
  loop->advance(shell::LockWatch::kCheckSeconds);
  EXPECT_EQ(locks, 2);
}

TEST_F(LockWatchTest, WithoutTheDesktopsIdleTimeTheClientsOwnInputCounts) {
  prefs::domain().set(prefs::keys::kLockAfterIdle, 1LL);
  // One minute is 60 s and `idle` stays empty, so the clock runs from the last touch at 45 s. At
  // 90 s only 45 have passed; at 105 s the full 60 have, and it locks.
  loop->advance(45);
  watch->touched();
  loop->advance(45);
  EXPECT_EQ(locks, 0) << "touched 45 s ago";
  loop->advance(15);
  EXPECT_EQ(locks, 1);
}

TEST_F(LockWatchTest, NothingRunsAfterTheWatchIsGone) {
  prefs::domain().set(prefs::keys::kLockAfterIdle, 1LL);
  desktop->idle = 3600;
  watch.reset();
  loop->advance(600);
  EXPECT_EQ(locks, 0);
  // Not locking is not enough: a timer left behind would keep waking the loop for an object that
  // is gone.
  EXPECT_EQ(loop->activeTimers(), 0u);
}

}  // namespace

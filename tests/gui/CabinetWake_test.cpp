// After the machine wakes, the page asks the service for itself: an answer leaves it be, a
// failed one or none in time loads it again.
#include <sigc++/signal.h>

#include "gui/CabinetFixture.h"

namespace {

using cabinettest::CabinetTest;

class WakingDesktop : public DesktopLock {
 public:
  void watch(std::function<void(Cause)>) override {}
  void idleSeconds(std::function<void(std::optional<double>)> done) override { done(std::nullopt); }
  sigc::connection watchWake(std::function<void()> woke) override { return woke_.connect(std::move(woke)); }
  void wake() { woke_.emit(); }

 private:
  sigc::signal<void()> woke_;
};

TEST_F(CabinetTest, AfterTheWakeAPageThatCannotReachTheServiceIsReloaded) {
  auto desktop = std::make_shared<WakingDesktop>();
  desktopLock = desktop;
  open();
  ASSERT_TRUE(waitLoaded());

  // The service answers: the page is left as it is, also once the answer's time is over.
  desktop->wake();
  ASSERT_TRUE(pumpUntil([&] { return server.count("/app") >= 2; })) << "the page did not ask the service";
  pumpPending();
  loop->advance(CabinetView::kWakeAnswerSeconds + 1);
  pumpPending();
  EXPECT_EQ(finished, 1u) << "reloaded though the service answered";
  EXPECT_FALSE(view->offlineShown());

  // The service gone: the question fails, the page is loaded again, which shows the banner.
  server.stop();
  desktop->wake();
  ASSERT_TRUE(pumpUntil([&] { return view->offlineShown(); })) << "no reload after the wake";
}

TEST_F(CabinetTest, AViewThatIsGoneHearsNoWake) {
  auto desktop = std::make_shared<WakingDesktop>();
  desktopLock = desktop;
  open();
  ASSERT_TRUE(waitLoaded());
  view.reset();
  desktop->wake();
  loop->advance(CabinetView::kWakeAnswerSeconds + 1);
  pumpPending();
  EXPECT_EQ(server.count("/app"), 1u);
}

}  // namespace

// The desktop's do-not-disturb on a private bus: the service's Inhibited property, read when the
// service appears and followed by its change signal, forgotten when the service goes.
#include "platform/linux/DesktopDoNotDisturb.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/FakeNotificationServer.h"
#include "support/PrivateBus.h"
#include "support/Pump.h"

namespace {

TEST(DesktopDoNotDisturb, TheServicesInhibitedIsReadAndFollowed) {
  PrivateBus bus;
  auto server = std::make_unique<FakeNotificationServer>(bus.address(), std::vector<std::string>{"actions"}, true);
  DesktopDoNotDisturb quiet(bus.address());
  int changes = 0;
  quiet.watch([&] { ++changes; });
  ASSERT_TRUE(pumpUntil([&] { return quiet.signals().inhibited == true; })) << "read when the service is there";
  EXPECT_EQ(quiet.signals().paused, std::nullopt) << "not dunst";

  server->setInhibited(false);
  ASSERT_TRUE(pumpUntil([&] { return quiet.signals().inhibited == false; }));
  server->setInhibited(true);
  ASSERT_TRUE(pumpUntil([&] { return quiet.signals().inhibited == true; }));
  EXPECT_GE(changes, 3);

  // The service goes: nothing is said any more.
  server.reset();
  ASSERT_TRUE(pumpUntil([&] { return !quiet.signals().inhibited.has_value(); }));
}

TEST(DesktopDoNotDisturb, NoServiceNoQuiet) {
  PrivateBus bus;
  DesktopDoNotDisturb quiet(bus.address());
  pumpUntil([] { return false; }, 0.3);
  EXPECT_EQ(quiet.signals().inhibited, std::nullopt);
  EXPECT_EQ(quiet.signals().paused, std::nullopt);
}

}  // namespace

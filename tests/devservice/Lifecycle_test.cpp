// Starting and stopping: loopback only, busy ports, stop from another thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devservice/DevService.h"
#include "support/Loopback.h"

namespace {

int versionStatus(const char* host, int port) {
  loopback::Client client(host, port);
  client.set_connection_timeout(2);
  auto r = client.Get("/api/app/version");
  return r ? r->status : 0;
}

TEST(DevServiceLifecycle, ListensOnLoopbackOnlyAndRefusesABusyPort) {
  devservice::DevService service;
  ASSERT_TRUE(service.start(0));
  EXPECT_EQ(service.origin(), "http://127.0.0.1:" + std::to_string(service.port()));
  EXPECT_EQ(versionStatus("127.0.0.1", service.port()), 200);
  // Bound to 127.0.0.1 itself, not to every address: another loopback address is refused.
  EXPECT_EQ(versionStatus("127.0.0.2", service.port()), 0);

  devservice::DevService second;
  EXPECT_FALSE(second.start(service.port()));

  service.stop();
  service.stop();
  EXPECT_EQ(versionStatus("127.0.0.1", service.port()), 0);
  EXPECT_FALSE(service.start(0)) << "one start per service";
}

TEST(DevServiceLifecycle, BlockingListenEndsWhenStoppedFromAnotherThread) {
  // Stopped at once: listen must not be left waiting on a stop that came too early.
  {
    devservice::DevService service;
    std::thread serving([&] { service.listen(0); });
    service.stop();
    serving.join();
  }

  devservice::DevService service;
  bool listened = false;
  std::thread serving([&] { listened = service.listen(0); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (service.port() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_GT(service.port(), 0);
  EXPECT_EQ(versionStatus("127.0.0.1", service.port()), 200);
  service.stop();
  serving.join();
  EXPECT_TRUE(listened);
}

}  // namespace

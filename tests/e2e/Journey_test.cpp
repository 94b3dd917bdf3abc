// The operator's journey through the real client and the local service.
#include <gtest/gtest.h>

#include "e2e/Journey.h"

namespace {

using e2e::contains;
using e2e::waitFor;
using Journey = e2e::Journey;

TEST_F(Journey, FirstStartSignsInSetsAPinAndLoadsTheCabinet) {
  signInWithNewPin("2468");
  client->remove("window.png");
  ASSERT_TRUE(waitFor([&] { return isPng("window.png"); }));
  auto sessions = service->get("/dev/sessions");
  ASSERT_TRUE(sessions.is_object());
  EXPECT_EQ(sessions["sessions"].size(), 1u);
  // The page was asked for with the session and the client's user agent.
  auto log = service->get("/dev/requests");
  bool pageSeen = false;
  for (const auto& r : log["requests"])
    if (r.value("path", "").rfind("/app", 0) == 0 && r.value("session_live", false) &&
        contains(r.value("user_agent", ""), "Quorix-Mac/"))
      pageSeen = true;
  EXPECT_TRUE(pageSeen) << log.dump();
}

TEST_F(Journey, LockLaysThePinOverTheCabinet) {
  signInWithNewPin("1357");
  ASSERT_TRUE(client->send("lock\n"));
  // No web view is offered while locked: a script does nothing.
  client->remove("js.txt");
  ASSERT_TRUE(client->send("js:1+1\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(client->file("js.txt"));
  client->remove("window.png");
  ASSERT_TRUE(waitFor([&] { return isPng("window.png"); }));

  ASSERT_TRUE(client->send("type:0000\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(client->send("type:1357\n"));
  waitForCabinet();
}

TEST_F(Journey, RestartAsksForThePinAndFiveWrongOnesWipeTheSignIn) {
  signInWithNewPin("2468");
  client->stop();
  client->start();
  waitForFocusedField();  // the PIN field
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(client->send("type:0000\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(900));  // the field clears after a wrong PIN
  }
  ASSERT_TRUE(waitFor([&] {
    return !std::filesystem::exists(client->dataDir() / "token") && !std::filesystem::exists(client->dataDir() / "pin");
  }));
  waitForFocusedField();  // the address field of the sign-in
  client->remove("js.txt");
  ASSERT_TRUE(client->send("js:1\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(client->file("js.txt"));  // no cabinet
}

}  // namespace

namespace {

TEST_F(Journey, TheServiceEndingTheSessionElsewhereSignsOut) {
  signInWithNewPin("2468");
  loopback::Client("127.0.0.1", service->port()).Delete("/dev/requests");
  service->post("/dev/revoke", {{"reason", "elsewhere"}});
  ASSERT_TRUE(waitFor([&] {
    return !std::filesystem::exists(client->dataDir() / "token") && !std::filesystem::exists(client->dataDir() / "pin");
  }));
  waitForFocusedField();
  auto log = service->get("/dev/requests");
  EXPECT_EQ(log.dump().find("/api/auth/logout"), std::string::npos) << "a sign-out request was sent";
}

TEST_F(Journey, TheCabinetComesBackWhenTheServiceDoes) {
  signInWithNewPin("2468");
  int port = service->port();
  service->stop();
  ASSERT_TRUE(client->send("js:location.reload()\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  service->start(port);
  ASSERT_EQ(service->port(), port);
  // The retry brings the page back by itself, still signed in.
  waitForCabinet();
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "token"));
}

}  // namespace

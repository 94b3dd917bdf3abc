// Alerts while the window is hidden: state, popup, notification daemon, quick reply.
#include <gtest/gtest.h>

#include "e2e/Journey.h"

namespace {

using e2e::waitFor;

std::vector<nlohmann::json> about(const std::vector<nlohmann::json>& all, const std::string& part) {
  std::vector<nlohmann::json> found;
  for (const auto& n : all) {
    std::string summary = n.contains("summary") ? n["summary"].value("data", "") : "";
    std::string body = n.contains("body") ? n["body"].value("data", "") : "";
    if (summary.find(part) != std::string::npos || body.find(part) != std::string::npos) found.push_back(n);
  }
  return found;
}

class Alerts : public e2e::Journey {};

TEST_F(Alerts, AVisitorWritesWhileTheWindowIsHidden) {
  signInWithNewPin("2468");
  ASSERT_TRUE(client->send("hide\n"));
  const std::string visitor = "Анна " + std::to_string(::getpid());
  auto posted = service->post("/dev/visitor/message", {{"text", "Здравствуйте"}, {"visitor", visitor}});
  ASSERT_TRUE(posted.is_object()) << posted;
  // The page posts the badge right after the notification.
  auto state = client->askUntil("state", [](const std::string& s) {
    return s.find("notified=[\"") != std::string::npos && s.find("badge=-") == std::string::npos;
  });
  ASSERT_TRUE(state) << "no alert";
  EXPECT_EQ(state->find("badge=-"), std::string::npos) << *state;
  EXPECT_NE(state->find("hidden=true"), std::string::npos) << *state;
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  ASSERT_TRUE(waitFor([&] { return desktop->shownCount() == 1; })) << desktop->shownCount();

  // The same conversation again, 250 characters long: the notification is replaced and cut.
  const std::string prefix = "Можно подробнее ";
  const std::string text = prefix + std::string(250 - 16, 'x');
  service->post("/dev/visitor/message", {{"text", text}, {"dialog", posted.value("dialog", "")}});
  state = client->askUntil("state", [&](const std::string& s) { return s.find(text) != std::string::npos; });
  ASSERT_TRUE(state) << "the log keeps the whole body";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(desktop->shownCount(), 1);

  // One notification on screen; a click on it opens its conversation in the cabinet.
  ASSERT_TRUE(waitFor([&] { return desktop->shownCount() == 1; })) << desktop->shownCount();
  std::string route = "#/dialogs/" + posted.value("dialog", "");
  ASSERT_TRUE(client->ask("js:location.hash = '#/elsewhere'"));
  desktop->clickNotification();
  auto hash = client->askUntil("js:location.hash", [&](const std::string& h) { return h == route; });
  EXPECT_EQ(hash.value_or("<none>"), route);

  // Closed, it is in the daemon's history with what the client sent.
  desktop->run({"/usr/bin/dunstctl", "close-all"});
  std::vector<nlohmann::json> shown;
  ASSERT_TRUE(waitFor([&] { return !(shown = about(desktop->notifications(), visitor)).empty(); }))
      << desktop->run({"/usr/bin/dunstctl", "history"}).out;
  ASSERT_EQ(shown.size(), 1u);
  std::string body = shown[0]["body"].value("data", "");
  EXPECT_EQ(body, prefix + std::string(200 - 16, 'x')) << "200 characters of 250";
  EXPECT_NE(shown[0]["summary"].value("data", "").find(visitor), std::string::npos);

  // A quick reply through the popup reaches the service, and the popup goes.
  ASSERT_TRUE(client->send("popup-quick\npopup-text:Да, доставляем\npopup-send\n"));
  ASSERT_TRUE(waitFor([&] { return service->get("/dev/replies").dump().find("Да, доставляем") != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  client->remove("popup.png");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_FALSE(client->file("popup.png")) << "the popup is still up";
}

TEST_F(Alerts, AFailedReplyKeepsThePopup) {
  signInWithNewPin("2468");
  ASSERT_TRUE(client->send("hide\n"));
  service->post("/dev/visitor/message", {{"text", "Алло?"}, {"visitor", "Борис"}});
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  service->post("/dev/replies/fail", {{"times", 1}, {"message", "Не доставлено"}});
  ASSERT_TRUE(client->send("popup-quick\npopup-text:Слушаю\npopup-send\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  client->remove("popup.png");
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }, 5)) << "the popup went away";
  EXPECT_EQ(service->get("/dev/replies").dump().find("Слушаю"), std::string::npos);
}

}  // namespace

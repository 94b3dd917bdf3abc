// «Настройки» as the operator uses it: opened from the keyboard, changed with real key presses,
// and judged by what the next visitor's message does on the desktop.
#include <gtest/gtest.h>

#include "e2e/Journey.h"

namespace {

using e2e::waitFor;

class Settings : public e2e::Journey {
 protected:
  // The settings window on screen, by its title; empty while there is none.
  std::string settingsWindow() { return client->windowTitled("Настройки"); }
  // Ctrl+, on the main window; the keyboard is then on the first setting, the chime.
  void openSettings() {
    client->press("ctrl+comma");
    ASSERT_TRUE(waitFor([&] { return !settingsWindow().empty(); })) << "no settings window";
  }
  // `step` (Tab) `times`, then Space, as the operator moves to a switch and flips it; waits for the
  // preference to say so.
  void flip(int times, const std::string& key, const std::string& value, const std::string& step = "Tab") {
    for (int i = 0; i < times; ++i) e2e::Client::pressHere(step);
    e2e::Client::pressHere("space");
    ASSERT_TRUE(waitFor([&] { return client->preference(key) == value; }, 10)) << key << "=" << client->preference(key);
  }
  // A message while the window is hidden; true once the notification daemon shows it.
  bool visitorWrites(const std::string& visitor, const std::string& text) {
    const int before = desktop->shownCount();
    service->post("/dev/visitor/message", {{"text", text}, {"visitor", visitor}});
    return waitFor([&] { return desktop->shownCount() > before; });
  }
};

TEST_F(Settings, ThePopupTurnedOffStaysDownButTheNotificationComes) {
  signInWithNewPin("2468");
  openSettings();
  flip(3, "popup", "false");           // past the volume and «Прослушать»
  flip(3, "chime", "false", "shift+Tab");  // and back up to the chime
  e2e::Client::pressHere("Escape");
  ASSERT_TRUE(waitFor([&] { return settingsWindow().empty(); })) << "Escape did not close the settings";

  ASSERT_TRUE(client->send("hide\n"));
  client->remove("popup.png");
  ASSERT_TRUE(visitorWrites("Глеб", "Есть кто?")) << "the notification did not come";
  ASSERT_TRUE(client->askUntil("state", [](const std::string& s) { return e2e::contains(s, "Есть кто?"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // two ticks of the harness
  EXPECT_FALSE(client->file("popup.png")) << "the popup came up though it is off";
}

TEST_F(Settings, TextsKeptOffTheScreenStayOutOfTheNotification) {
  signInWithNewPin("2468");
  openSettings();
  flip(5, "messageText", "false");  // chime, volume, «Прослушать», popup, notifications, text
  e2e::Client::pressHere("Escape");
  ASSERT_TRUE(client->send("hide\n"));
  auto calls = desktop->monitor({"type='method_call',interface='org.freedesktop.Notifications',member='Notify'"},
                                home / "notify.log");
  const std::string secret = "Мой телефон 8-900-000-00-00";
  ASSERT_TRUE(visitorWrites("Ольга", secret));
  // What the daemon was given: the sender, and not a word of the text.
  std::string sent;
  ASSERT_TRUE(waitFor([&] {
    sent = files::read(home / "notify.log").value_or("");
    return e2e::contains(sent, "Новое сообщение от Ольга");
  })) << sent;
  EXPECT_FALSE(e2e::contains(sent, "8-900")) << sent;
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  auto texts = client->texts();
  ASSERT_TRUE(texts);
  EXPECT_TRUE(texts->popupHasPart("Новое сообщение от Ольга"));
  EXPECT_FALSE(texts->popupHasPart("8-900"));
}

}  // namespace

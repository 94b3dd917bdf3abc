// Alerts while the window is hidden: state, popup, notification daemon, quick reply.
#include <gtest/gtest.h>

#include "BuildConfig.h"
#include "e2e/Journey.h"

namespace {

using e2e::waitFor;

// Picks the notifications whose summary or body contains the given part. The history wraps each
// property in an object with a "data" member, and an absent property is treated as empty text, so
// it does not throw.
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

// Follows one conversation through all the places an alert shows up: the client's state, the
// popup, the desktop notification, the click that opens the dialog, and the reply sent from the
// popup.
TEST_F(Alerts, AVisitorWritesWhileTheWindowIsHidden) {
  signInWithNewPin("2468");
  ASSERT_TRUE(client->send("hide\n"));
  // The process id makes the name unique to this run, so the later search through the notification
  // history cannot pick up an entry left by another one.
  const std::string visitor = "Анна " + std::to_string(::getpid());
  auto posted = service->post("/dev/visitor/message", {{"text", "Здравствуйте"}, {"visitor", visitor}});
  ASSERT_TRUE(posted.is_object()) << posted;
  // The page posts the badge right after the notification.
  auto state = client->askUntil("state", [](const std::string& s) {
    // Both conditions must hold in the same answer. Waiting for the notification alone could catch
    // the moment before the badge is posted.
    return s.find("notified=[\"") != std::string::npos && s.find("badge=-") == std::string::npos;
  });
  ASSERT_TRUE(state) << "no alert";
  EXPECT_EQ(state->find("badge=-"), std::string::npos) << *state;
  EXPECT_NE(state->find("hidden=true"), std::string::npos) << *state;
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  ASSERT_TRUE(waitFor([&] { return desktop->shownCount() == 1; })) << desktop->shownCount();

  // The same conversation again, 250 characters long: the notification is replaced and cut.
  const std::string prefix = "Можно подробнее ";
  // The prefix is 16 characters long, so 234 x's bring the text to 250 characters. In UTF-8 that
  // is 264 bytes, because the 14 Cyrillic letters take two each, and this is what tells a cut by
  // characters from a cut by bytes.
  const std::string text = prefix + std::string(250 - 16, 'x');
  // Passing the dialog id from the first reply keeps this message in the same conversation; the
  // replacement checked below depends on it.
  service->post("/dev/visitor/message", {{"text", text}, {"dialog", posted.value("dialog", "")}});
  state = client->askUntil("state", [&](const std::string& s) { return s.find(text) != std::string::npos; });
  ASSERT_TRUE(state) << "the log keeps the whole body";
  // The count is already 1, so waiting for 1 would prove nothing. The pause gives a wrongly added
  // second notification time to appear.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(desktop->shownCount(), 1);

  // One notification on screen; a click on it opens its conversation in the cabinet.
  ASSERT_TRUE(waitFor([&] { return desktop->shownCount() == 1; })) << desktop->shownCount();
  std::string route = "#/dialogs/" + posted.value("dialog", "");
  // The page is moved elsewhere first, so finding the dialog's route afterwards can only come from
  // the click.
  ASSERT_TRUE(client->ask("js:location.hash = '#/elsewhere'"));
  desktop->clickNotification();
  auto hash = client->askUntil("js:location.hash", [&](const std::string& h) { return h == route; });
  EXPECT_EQ(hash.value_or("<none>"), route);

  // Closed, it is in the daemon's history with what the client sent.
  desktop->run({"/usr/bin/dunstctl", "close-all"});
  std::vector<nlohmann::json> shown;
  // The predicate stores the list it tested, so the checks below look at the same answer that
  // ended the wait. Closing only asks the daemon to act, hence the polling.
  ASSERT_TRUE(waitFor([&] { return !(shown = about(desktop->notifications(), visitor)).empty(); }))
      << desktop->run({"/usr/bin/dunstctl", "history"}).out;
  // One entry for two messages: the replacement took over the first notification and left no
  // separate record.
  ASSERT_EQ(shown.size(), 1u);
  std::string body = shown[0]["body"].value("data", "");
  // The 16 characters of the prefix plus 184 x's make 200. Counted in bytes this body is 214 long,
  // so a cut at 200 bytes would come out shorter and fail.
  EXPECT_EQ(body, prefix + std::string(200 - 16, 'x')) << "200 characters of 250";
  EXPECT_NE(shown[0]["summary"].value("data", "").find(visitor), std::string::npos);

  // A quick reply through the popup reaches the service, and the popup goes.
  ASSERT_TRUE(client->send("popup-quick\npopup-text:Да, доставляем\npopup-send\n"));
  ASSERT_TRUE(waitFor([&] { return service->get("/dev/replies").dump().find("Да, доставляем") != std::string::npos; }));
  // Absence is shown in three steps: let the popup close, delete its last picture, then wait long
  // enough for a popup that is still open to be drawn again. Without the deletion the old file
  // would look like a live popup.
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
  // Armed for one reply only, with the text that the popup is then expected to show.
  service->post("/dev/replies/fail", {{"times", 1}, {"message", "Не доставлено"}});
  ASSERT_TRUE(client->send("popup-quick\npopup-text:Слушаю\npopup-send\n"));
  std::optional<e2e::Client::Texts> texts;
  // The assignment comes first, so texts is known to hold a value before it is dereferenced.
  ASSERT_TRUE(waitFor([&] { return (texts = client->texts()) && texts->popupHasPart("Не доставлено"); }))
      << "the popup says why: " << client->ask("texts").value_or("");
  // A picture that comes back after being deleted proves the popup is still open; the old file
  // alone would prove nothing.
  client->remove("popup.png");
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }, 5)) << "the popup went away";
  // The refused reply must not be listed among the delivered ones either.
  EXPECT_EQ(service->get("/dev/replies").dump().find("Слушаю"), std::string::npos);
}

// What the monitor printed after the last line holding `marker` (the newest call or signal).
std::string lastBlock(const std::string& log, const std::string& marker) {
  // Searching from the end gives the newest match, so earlier calls in the same log do not matter.
  auto at = log.rfind(marker);
  if (at == std::string::npos) return "";
  auto next = log.find("\nmethod call ", at + marker.size());
  auto signal = log.find("\nsignal ", at + marker.size());
  // npos is the largest value of its type, so min gives the nearer of the two when both exist, the
  // only one when one is absent, and npos when the block runs to the end of the log.
  auto end = std::min(next, signal);
  // substr takes a length, not an end position: with the marker at 100 and the next block at 340,
  // it takes 240 characters.
  return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Compared twice below, as the note on the sign-in screen and as the body of the notification, so
// both places must carry exactly the same words.
const std::string kElsewhere =
    "Вы вошли в Quorix на другом устройстве, поэтому здесь вход закрыт. Один вход работает только на одном "
    "устройстве.";

TEST_F(Alerts, ASessionEndedWhileHiddenIsNotifiedAndTheCountGoes) {
  signInWithNewPin("2468");
  ASSERT_TRUE(client->send("hide\n"));
  // The monitor has to be listening before the first message arrives, since signals sent earlier
  // are not replayed to it.
  auto badges = desktop->monitor({"type='signal',interface='com.canonical.Unity.LauncherEntry'"}, home / "badge.log");
  service->post("/dev/visitor/message", {{"text", "Добрый вечер"}, {"visitor", "Дина"}});
  ASSERT_TRUE(client->askUntil("state", [](const std::string& s) { return e2e::contains(s, "badge=1"); }));
  // Clears the visitor's notification from the screen, so that the one counted after the revoke
  // can only be about the ended session.
  desktop->run({"/usr/bin/dunstctl", "close-all"});
  ASSERT_TRUE(waitFor([&] { return desktop->shownCount() == 0; }));

  service->post("/dev/revoke", {{"reason", "elsewhere"}});
  // Accepts the notice either in the history or on the screen; the next line then insists that it
  // is on the screen and alone.
  ASSERT_TRUE(waitFor([&] { return !about(desktop->notifications(), "Сеанс завершён").empty() || desktop->shownCount() > 0; }));
  ASSERT_TRUE(waitFor([&] { return desktop->shownCount() == 1; })) << "one notification";
  auto state = client->askUntil("state", [](const std::string& s) { return e2e::contains(s, "badge=-"); });
  ASSERT_TRUE(state) << "the count stays";
  EXPECT_TRUE(e2e::contains(*state, "hidden=true")) << *state;
  // With the token file gone, a later start has no ended session to pick up from disk.
  EXPECT_FALSE(std::filesystem::exists(client->dataDir() / "token"));
  // The launcher's count went with it, on the installed entry's icon.
  ASSERT_TRUE(waitFor([&] {
    // The log also holds the earlier update that showed the count, so the newest one is read on
    // each poll. The search for "boolean false" begins at count-visible, which keeps a false
    // printed before it from matching.
    auto last = lastBlock(files::read(home / "badge.log").value_or(""), "member=Update");
    return e2e::contains(last, "application://" + std::string(buildconfig::kBundleId) + ".desktop") &&
           e2e::contains(last.substr(last.find("count-visible")), "boolean false");
  })) << files::read(home / "badge.log").value_or("");

  // A click brings the window with the sign-in screen and its note.
  desktop->clickNotification();
  ASSERT_TRUE(client->askUntil("state", [](const std::string& s) { return e2e::contains(s, "hidden=false"); }));
  auto texts = client->texts();
  ASSERT_TRUE(texts);
  EXPECT_TRUE(texts->has(kElsewhere));
  // The history holds closed notifications, so anything still on screen is closed before its texts
  // are read.
  desktop->run({"/usr/bin/dunstctl", "close-all"});
  std::vector<nlohmann::json> shown;
  ASSERT_TRUE(waitFor([&] { return !(shown = about(desktop->notifications(), "Сеанс завершён")).empty(); }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["summary"].value("data", ""), "Сеанс завершён");
  EXPECT_EQ(shown[0]["body"].value("data", ""), kElsewhere);
}

// Makes one load of the cabinet page fail, waits for the banner, then for the retry to clear it,
// and confirms from the service's request log that the page really was loaded again.
TEST_F(Alerts, AGatewayErrorForTheCabinetShowsTheBannerAndRetries) {
  signInWithNewPin("2468");
  ASSERT_TRUE(waitFor([&] { return client->texts().has_value(); }));
  // Empties the request log, so the loads counted below start with the reload and not with the
  // sign-in.
  loopback::Client(std::string("127.0.0.1"), service->port()).Delete("/dev/requests");
  // No number of times is given, yet a later load must succeed, so the test counts on the fault
  // being used up without being cleared.
  service->post("/dev/fail", {{"path", "/app"}, {"status", 502}});
  client->activateAction("reload");
  const std::string retrying = "Повторяем каждые 5 секунд…";
  // Looks for the sentence inside each text of the window, since the banner may hold more than
  // these words. An answer without texts counts as no banner.
  auto bannerShown = [&] {
    auto t = client->texts();
    if (!t) return false;
    for (const auto& [at, text] : t->window)
      if (e2e::contains(text, retrying)) return true;
    return false;
  };
  ASSERT_TRUE(waitFor(bannerShown, 15)) << "no offline banner " << service->get("/dev/requests").dump() << "\n"
                                        << client->ask("texts").value_or("");
  // The next try, 5 seconds on, finds the page: the banner goes, the cabinet is back.
  ASSERT_TRUE(waitFor([&] { return !bannerShown(); }, 20)) << "still offline";
  auto requests = service->get("/dev/requests")["requests"];
  std::vector<int> loads;
  // Keeps the statuses in logged order and only for the page itself, so other requests made by the
  // cabinet cannot pass for a retry.
  for (const auto& r : requests)
    if (r.is_object() && r.value("path", "") == "/app") loads.push_back(r.value("status", 0));
  // At least two loads are needed, the failed one and the retry. More are allowed, because only
  // the first and the last status are fixed.
  ASSERT_GE(loads.size(), 2u) << requests;
  EXPECT_EQ(loads.front(), 502);
  EXPECT_EQ(loads.back(), 200);
  waitForCabinet();
}

// Clicked with the pointer: the suite runs with the display to itself.
class PointerOnABareDesktop : public e2e::Journey {
 public:
  // gtest constructs the fixture before it calls SetUp, so the flag is in place by then; setting
  // it inside the test body would come after that setup.
  PointerOnABareDesktop() { notificationService = false; }
};

// Goes through the setup on a desktop without a notification service: the card explains the
// situation, both steps can be skipped, and the card does not come back.
TEST_F(PointerOnABareDesktop, TheSetupSaysSoAndLetsTheOperatorIntoTheCabinet) {
  signInWithNewPin("2468");
  const std::string noService =
      "На этом рабочем столе не запущена служба уведомлений, поэтому Quorix не сможет показать уведомление о новом "
      "посетителе. Запустите её (например, dunst или mako) — этот экран закроется сам. Можно продолжить и без неё: о "
      "новых сообщениях скажет окошко в углу экрана.";
  std::optional<e2e::Client::Texts> texts;
  ASSERT_TRUE(waitFor([&] { return (texts = client->texts()) && texts->has(noService); }))
      << "no word of the missing service\n" << client->ask("texts").value_or("");
  // Allowing notifications would have no effect with no service to show them, so the card must
  // offer only a way past it.
  EXPECT_FALSE(texts->has("Разрешить уведомления")) << "a button that can do nothing";
  ASSERT_TRUE(texts->has("Не сейчас"));
  ASSERT_TRUE(client->click("Не сейчас"));
  // On to launch at login, which can be skipped too; then the cabinet alone.
  ASSERT_TRUE(waitFor([&] { return (texts = client->texts()) && texts->has("Включить автозапуск"); }))
      << client->ask("texts").value_or("");
  // Both steps use the same label for skipping. The wait for the autostart button above makes sure
  // that this click lands on the second step and not on the first card again.
  ASSERT_TRUE(client->click("Не сейчас"));
  ASSERT_TRUE(waitFor([&] { return (texts = client->texts()) && !texts->has("Не сейчас"); }));
  EXPECT_FALSE(texts->has(noService));
  // Coming to the front again does not bring the card back.
  client->activateAction("show-dialogs");
  // The next check is for something absent, so a card that came back late needs time to appear
  // first.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  texts = client->texts();
  ASSERT_TRUE(texts);
  EXPECT_FALSE(texts->has(noService));
}

// A half-typed reply must survive newer messages and still go to the visitor it was written for,
// even though two others have written since.
TEST_F(Alerts, TypedTextIsKeptWhileNewerMessagesWait) {
  signInWithNewPin("2468");
  ASSERT_TRUE(client->send("hide\n"));
  auto anna = service->post("/dev/visitor/message", {{"text", "Есть доставка?"}, {"visitor", "Анна"}});
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  // The text is typed but not sent, which leaves the draft open while the other two messages come
  // in.
  ASSERT_TRUE(client->send("popup-quick\npopup-text:Да, Анна, доставляем\n"));
  service->post("/dev/visitor/message", {{"text", "Здравствуйте"}, {"visitor", "Борис"}});
  service->post("/dev/visitor/message", {{"text", "Вы работаете?"}, {"visitor", "Вера"}});
  // The last visitor's name in the state shows that both later messages have been handled, so the
  // count on the card can be expected to reach 2.
  ASSERT_TRUE(client->askUntil("state", [](const std::string& s) { return e2e::contains(s, "Вера"); }));
  std::optional<e2e::Client::Texts> texts;
  ASSERT_TRUE(waitFor([&] { return (texts = client->texts()) && texts->popupHas("+2"); })) << "no count on the card";
  EXPECT_TRUE(texts->popupHasPart("Анна — "));

  // The reply goes to Анна's conversation; the next waiting message takes the card.
  ASSERT_TRUE(client->send("popup-send\n"));
  nlohmann::json replies;
  // The whole answer is kept for the search; the next line narrows it to the array inside.
  ASSERT_TRUE(waitFor([&] { return e2e::contains((replies = service->get("/dev/replies")).dump(), "Да, Анна"); }));
  replies = replies["replies"];
  ASSERT_EQ(replies.size(), 1u);
  // The dialog id is the real proof of where the reply went, since the text alone would look the
  // same in a wrong conversation.
  EXPECT_EQ(replies[0].value("dialog", ""), anna.value("dialog", "")) << replies;
  EXPECT_EQ(replies[0].value("text", ""), "Да, Анна, доставляем");
  ASSERT_TRUE(waitFor([&] { return (texts = client->texts()) && texts->popupHasPart("Борис — "); }));
  // Two messages were waiting; one has moved onto the card, so one is left.
  EXPECT_TRUE(texts->popupHas("+1"));
  ASSERT_TRUE(client->send("popup-quick\npopup-text:\n"));
}

// While the daemon is paused the message still counts and still reaches it, but the popup holds
// back until the pause ends.
TEST_F(Alerts, DoNotDisturbHoldsThePopupButTheNotificationGoesToTheService) {
  signInWithNewPin("2468");
  ASSERT_TRUE(client->send("hide\n"));
  ASSERT_EQ(desktop->run({"/usr/bin/dunstctl", "set-paused", "true"}).exitCode, 0);
  // Removes any earlier picture, so that both the absence checked below and the later appearance
  // speak for this message.
  client->remove("popup.png");
  service->post("/dev/visitor/message", {{"text", "Тишина?"}, {"visitor", "Глеб"}});
  ASSERT_TRUE(client->askUntil("state", [](const std::string& s) {
    return e2e::contains(s, "Тишина?") && e2e::contains(s, "badge=1");
  })) << "the count counts";
  // The service has it, kept back while paused.
  ASSERT_TRUE(waitFor([&] { return std::atoi(desktop->run({"/usr/bin/dunstctl", "count", "waiting"}).out.c_str()) == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // two ticks of the harness
  EXPECT_FALSE(client->file("popup.png")) << "the popup came up while paused";

  // The quiet is over: the held message comes up.
  ASSERT_EQ(desktop->run({"/usr/bin/dunstctl", "set-paused", "false"}).exitCode, 0);
  // No new message is posted after the pause ends, so the popup can only be showing the one held
  // back.
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); }));
  auto texts = client->texts();
  ASSERT_TRUE(texts);
  EXPECT_TRUE(texts->popupHasPart("Тишина?"));
}

TEST_F(Alerts, TheNotifyCallNamesTheProgramItsIconEntryCategoryAndActions) {
  signInWithNewPin("2468");
  ASSERT_TRUE(client->send("hide\n"));
  // Records the raw D-Bus calls, because the daemon's history does not show everything the client
  // passed, such as the order of actions and hints.
  auto calls = desktop->monitor({"type='method_call',interface='org.freedesktop.Notifications',member='Notify'"},
                                home / "notify.log");
  service->post("/dev/visitor/message", {{"text", "Где мой заказ?"}, {"visitor", "Жанна"}});
  std::string call;
  ASSERT_TRUE(waitFor([&] {
    call = lastBlock(files::read(home / "notify.log").value_or(""), "member=Notify");
    return e2e::contains(call, "Где мой заказ?");
  })) << files::read(home / "notify.log").value_or("");
  std::vector<std::string> strings;
  std::istringstream lines(call);
  // Collects the quoted strings in the order they were printed. The opening marker is 8 characters
  // long and the closing quote is the last one on the line: for a line with the marker at 3 and
  // "Quorix" inside, the last quote is at 17, so 17 - 3 - 8 = 6 characters are taken.
  for (std::string line; std::getline(lines, line);) {
    auto at = line.find("string \"");
    if (at != std::string::npos) strings.push_back(line.substr(at + 8, line.rfind('"') - at - 8));
  }
  // A Notify call starts with the program name, a numeric id, the icon, the summary and the body.
  // The id is not a string, so the icon is at index 1, and four strings is the least a complete
  // call can give.
  ASSERT_GE(strings.size(), 4u) << call;
  EXPECT_EQ(strings[0], "Quorix") << "the program's name";
  const std::string entry = buildconfig::kBundleId;
  const std::string icon = strings[1];
  // Either the name of the installed entry or a .png that exists. The length test comes first
  // because size() - 4 would wrap around for a shorter name.
  EXPECT_TRUE(icon == entry || (icon.size() > 4 && icon.substr(icon.size() - 4) == ".png" && std::filesystem::exists(icon)))
      << icon;
  // Returns the string that follows the key. This works for actions, which alternate between id
  // and label, and for hints with a text value; a hint of another type has no string of its own,
  // and the next unrelated one would be returned.
  auto after = [&](const std::string& key) {
    auto it = std::find(strings.begin(), strings.end(), key);
    return it != strings.end() && it + 1 != strings.end() ? *(it + 1) : std::string("<none>");
  };
  // Under the profile of this test the client runs as its own instance, yet points at the entry.
  EXPECT_EQ(after("desktop-entry"), entry);
  EXPECT_EQ(after("category"), "im.received");
  // Only the presence of the default action matters, since it is the one a click on the
  // notification itself invokes; its label is left open.
  EXPECT_NE(after("default"), "<none>");
  EXPECT_EQ(after("answer"), "Ответить");
  EXPECT_EQ(after("later"), "Позже");
  // The value of this hint is not a string and so is missing from the list, which is why the raw
  // block is searched for its name.
  EXPECT_TRUE(e2e::contains(call, "suppress-sound")) << call;
}

}  // namespace

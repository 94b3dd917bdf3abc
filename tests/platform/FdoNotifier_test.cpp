// Notifications through the org.freedesktop.Notifications service itself, on a private bus:
// what the Notify call carries, replacing by id, and the operator's answers coming back.
#include "platform/linux/FdoNotifier.h"

#include <gtest/gtest.h>

#include "support/FakeNotificationServer.h"
#include "support/PrivateBus.h"
#include "support/Pump.h"
#include "support/RecordingNotifier.h"

namespace {

// Drives FdoNotifier over a private D-Bus and checks both directions: the Notify calls that go
// out, and the clicks and replies that come back. A test starts the bus, then as a rule a fake
// notification server, then the notifier, posts something and pumps the main loop until the
// expected calls have been recorded. To test answers, the server sends signals under the ids of
// those calls, and the callbacks given to respond write down what reached them. All of this is
// asynchronous, so a test waits for a condition before it reads a result.
FdoNotifier::Identity identity() { return {"Quorix", "ru.quorix.Quorix", [] { return std::string("ru.quorix.Quorix"); }}; }

// Collects the answers, one list for each kind. The callbacks capture this object's address, so it
// must not be moved or destroyed while the loop may still deliver an answer.
struct Answers {
  std::vector<std::string> opened, answered, replied;
  // The callbacks are matched to Responses by position. The first two take the same argument type,
  // so swapping them would still compile. A reply is kept as id and text joined by a colon, as in
  // "#/dialogs/7:Да, доставляем".
  Notifier::Responses responses() {
    return {[this](const std::string& route) { opened.push_back(route); },
            [this](const std::string& id) { answered.push_back(id); },
            [this](const std::string& id, const std::string& text) { replied.push_back(id + ":" + text); }};
  }
};

TEST(FdoNotifier, AVisitorsNotificationNamesTheProgramEntryCategoryAndActions) {
  PrivateBus bus;
  FakeNotificationServer server(bus.address(), {"actions", "body", "body-markup"});
  FdoNotifier notifier(identity(), nullptr, bus.address());
  // The last field marks a conversation with a visitor: it brings the answer and later actions and
  // the im.received category, which the session notification further down goes without.
  notifier.post({"#/dialogs/7", "Анна · shop.example", "Есть <доставка> & самовывоз?", "#/dialogs/7", true});
  ASSERT_TRUE(pumpUntil([&] { return server.calls().size() == 1; }));
  const auto call = server.calls()[0];
  EXPECT_EQ(call.app, "Quorix");
  EXPECT_EQ(call.icon, "ru.quorix.Quorix");
  EXPECT_EQ(call.replaces, 0u);
  EXPECT_EQ(call.summary, "Анна · shop.example");
  EXPECT_EQ(call.body, "Есть &lt;доставка&gt; &amp; самовывоз?") << "markup stays text";
  // Actions travel as one flat list of pairs, a key followed by its label, so six strings make
  // three buttons.
  EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Открыть", "answer", "Ответить", "later", "Позже"}));
  EXPECT_EQ(call.hints.at("desktop-entry"), "ru.quorix.Quorix");
  EXPECT_EQ(call.hints.at("category"), "im.received");
  EXPECT_EQ(call.hints.at("suppress-sound"), "true");

  // The same id again takes the place of the first; another kind has no actions of a visitor.
  notifier.post({"#/dialogs/7", "Анна · shop.example", "Ещё", "#/dialogs/7", true});
  notifier.post({"session", "Сеанс завершён", "Сессия закончилась — войдите снова", "", false});
  ASSERT_TRUE(pumpUntil([&] { return server.calls().size() == 3; }));
  EXPECT_EQ(server.calls()[1].replaces, call.id);
  EXPECT_EQ(server.calls()[2].replaces, 0u);
  EXPECT_EQ(server.calls()[2].actions, (std::vector<std::string>{"default", "Открыть"}));
  EXPECT_EQ(server.calls()[2].hints.count("category"), 0u);
  EXPECT_EQ(server.calls()[2].body, "Сессия закончилась — войдите снова");
}

// A conversation that writes faster than the service answers: only its latest waits.
TEST(FdoNotifier, NotificationsWaitingForTheServiceKeepOnlyTheLatestOfAnId) {
  PrivateBus bus;
  FakeNotificationServer server(bus.address());
  FdoNotifier notifier(identity(), nullptr, bus.address());
  // All seven posts are made before the loop is pumped, so they queue up. The six for dialog 7
  // shrink to one and dialog 8 keeps its own, which leaves two calls.
  for (int i = 1; i <= 5; ++i) notifier.post({"#/dialogs/7", "Анна", "раз " + std::to_string(i), "#/dialogs/7", true});
  notifier.post({"#/dialogs/8", "Борис", "два", "#/dialogs/8", true});
  notifier.post({"#/dialogs/7", "Анна", "раз 6", "#/dialogs/7", true});
  ASSERT_TRUE(pumpUntil([&] { return server.calls().size() >= 2; }));
  // The condition never holds, so this pumps for the whole time limit and gives a surplus call the
  // chance to show up before the count is checked.
  pumpUntil([] { return false; }, 0.3);
  ASSERT_EQ(server.calls().size(), 2u);
  // Dialog 7 keeps its place at the front of the queue, although its last text was posted after
  // dialog 8.
  EXPECT_EQ(server.calls()[0].body, "раз 6");
  EXPECT_EQ(server.calls()[1].body, "два");
}

TEST(FdoNotifier, ClicksAndAnswersComeBackByTheClientsId) {
  PrivateBus bus;
  FakeNotificationServer server(bus.address());
  FdoNotifier notifier(identity(), nullptr, bus.address());
  Answers answers;
  notifier.respond(answers.responses());
  notifier.post({"#/dialogs/7", "Анна", "раз", "#/dialogs/7", true});
  notifier.post({"session", "Сеанс завершён", "", "", false});
  ASSERT_TRUE(pumpUntil([&] { return server.calls().size() == 2; }));
  // Signals carry the id the service gave; the callbacks must get the client's own route or id
  // instead.
  server.invoke(server.calls()[0].id, "default");
  server.invoke(server.calls()[0].id, "answer");
  server.invoke(server.calls()[1].id, "default");
  server.invoke(server.calls()[0].id, "later");  // the service closes it; nothing for the client
  server.invoke(999, "default");                 // not ours
  ASSERT_TRUE(pumpUntil([&] { return answers.opened.size() == 2; }));
  // The wait ends at the second open, which was sent before "later" and 999. This gives those two
  // their turn, so that a wrong callback would show up below.
  pumpPending();
  // The session notification has an empty route, and its click is still reported, as an empty
  // string.
  EXPECT_EQ(answers.opened, (std::vector<std::string>{"#/dialogs/7", ""}));
  EXPECT_EQ(answers.answered, (std::vector<std::string>{"#/dialogs/7"}));
  // Closed, it is forgotten.
  server.close(server.calls()[0].id);
  pumpPending();
  server.invoke(server.calls()[0].id, "default");
  pumpUntil([] { return false; }, 0.3);
  EXPECT_EQ(answers.opened.size(), 2u);
}

TEST(FdoNotifier, TheClicksActivationTokenComesBeforeItsAction) {
  PrivateBus bus;
  FakeNotificationServer server(bus.address());
  std::vector<std::string> events;
  auto id = identity();
  id.activation = [&](const std::string& token) { events.push_back("token " + token); };
  FdoNotifier notifier(id, nullptr, bus.address());
  Answers answers;
  Notifier::Responses responses = answers.responses();
  // Opening writes into the same list as the token callback, which is what makes their order
  // visible.
  responses.open = [&](const std::string& route) { events.push_back("open " + route); };
  notifier.respond(responses);
  notifier.post({"#/dialogs/7", "Анна", "раз", "#/dialogs/7", true});
  ASSERT_TRUE(pumpUntil([&] { return server.calls().size() == 1; }));
  // Were this token passed on, it would come first in the list and break the comparison.
  server.activationToken(999, "not-ours_TIME1");
  server.activationToken(server.calls()[0].id, "dunst_TIME4242");
  server.invoke(server.calls()[0].id, "default");
  ASSERT_TRUE(pumpUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"token dunst_TIME4242", "open #/dialogs/7"}));
}

TEST(FdoNotifier, WhereTheServiceOffersInlineReplyTheReplyIsTypedInTheNotification) {
  PrivateBus bus;
  FakeNotificationServer server(bus.address(), {"actions", "body", "inline-reply"});
  FdoNotifier notifier(identity(), nullptr, bus.address());
  Answers answers;
  notifier.respond(answers.responses());
  notifier.post({"#/dialogs/7", "Анна", "Есть доставка?", "#/dialogs/7", true});
  ASSERT_TRUE(pumpUntil([&] { return server.calls().size() == 1; }));
  const auto call = server.calls()[0];
  // With the inline-reply capability the "answer" key gives way to "inline-reply" under the same
  // label.
  EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Открыть", "inline-reply", "Ответить", "later", "Позже"}));
  EXPECT_EQ(call.hints.at("x-kde-reply-placeholder-text"), "Ответ посетителю…");
  server.reply(call.id, "Да, доставляем");
  ASSERT_TRUE(pumpUntil([&] { return !answers.replied.empty(); }));
  EXPECT_EQ(answers.replied, (std::vector<std::string>{"#/dialogs/7:Да, доставляем"}));
}

TEST(FdoNotifier, WithoutAServiceTheFallbackGetsTheNotification) {
  PrivateBus bus;
  // Shared ownership lets the test read the recorder after handing it to the notifier.
  auto fallback = std::make_shared<RecordingNotifier>();
  FdoNotifier notifier(identity(), fallback, bus.address());
  notifier.post({"#/dialogs/7", "Анна", "раз", "#/dialogs/7", true});
  // Nobody owns the service's name on this bus, so the notification reaches the fallback once the
  // loop has run; the wait has a limit of its own, 15.
  ASSERT_TRUE(pumpUntil([&] { return fallback->posted.size() == 1; }, 15));
  EXPECT_EQ(fallback->posted[0].id, "#/dialogs/7");
  EXPECT_TRUE(fallback->posted[0].conversation);
}

}  // namespace

// What a blind operator hears: the real Orca, with its default settings, listening to the
// built client while the keyboard is used as the operator uses it. Judged by Orca's own
// record of what it said.
#include <gtest/gtest.h>

#include "e2e/AccessibleJourney.h"
#include "e2e/Orca.h"
#include "e2e/XScreen.h"

namespace {

using e2e::contains;
using e2e::waitFor;

class Spoken : public e2e::AccessibleJourney {
 public:
  void SetUp() override {
    AccessibleJourney::SetUp();
    orca = std::make_unique<e2e::Orca>(home, desktop->env());
    ASSERT_TRUE(orca->up()) << files::read(home / "orca.out").value_or("");
  }
  void TearDown() override {
    AccessibleJourney::TearDown();
    orca.reset();
  }
  // One key press each, into the window in front.
  void typeKeys(const std::string& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string key(1, keys[i]);
      if (i == 0)
        client->press(key);
      else
        e2e::Client::pressHere(key);
    }
  }
  void expectSaid(const std::string& part, size_t mark, double seconds = 15) {
    EXPECT_TRUE(orca->waitToSay(part, mark, seconds)) << "never said «" << part << "»; said:\n" << orca->transcript(mark);
  }
  // The operator types once the reader has said the field and stands on it: a reader left on
  // the window would echo each key.
  void expectTheReaderOnThePin() {
    EXPECT_TRUE(waitFor([&] { return contains(orca->locus(), "password text"); }, 10))
        << "the reader stands on «" << orca->locus() << "»; said:\n" << orca->transcript();
  }
  void signInUpToThePin() {
    ASSERT_TRUE(client->send("type:operator@example.com\nkey:return\n"));
    std::string code;
    ASSERT_TRUE(waitFor([&] { return !(code = service->latestCode("operator@example.com")).empty(); }));
    waitForStep("Код из письма", "Вход");
    ASSERT_TRUE(client->send("type:" + code + "\n"));
    waitForStep("Придумайте ПИН-код");
  }

  std::unique_ptr<e2e::Orca> orca;
};

// Typing the PIN, the operator hears the field and how many digits are in, never a digit:
// on creating it, repeating it and unlocking after a restart. Each of those screens says what
// it is when it comes up, the first one after a start without a key press.
TEST_F(Spoken, ThePinIsNeverSaidAndEachScreenSaysWhatItIs) {
  const std::string pin = "9786";
  client->defaults({"write", "launchAsked", "-bool", "true"});  // no setup card over the page
  client->start();
  expectSaid("Почта", 0, 30);
  expectSaid("Вход в Quorix", 0, 5);
  size_t mark = orca->mark();
  signInUpToThePin();
  expectSaid("Код из письма на operator@example.com, 6 цифр", mark);
  expectSaid("Придумайте ПИН-код, 4 цифры password text", mark);
  const size_t typing = orca->mark();
  expectTheReaderOnThePin();
  typeKeys(pin.substr(0, 3));
  expectSaid("Введено 3 из 4", typing);
  typeKeys(pin.substr(3));
  waitForStep("Повторите ПИН-код");
  expectSaid("Повторите ПИН-код, 4 цифры password text", typing);
  expectTheReaderOnThePin();
  typeKeys(pin);
  waitForCabinet();

  client->stop();
  mark = orca->mark();
  client->start();
  waitForStep("Введите ПИН-код");
  expectSaid("Введите ПИН-код для operator@example.com, 4 цифры password text", mark, 20);
  // Off to another program and back with Alt+Tab: the reader is on the field again, not on
  // the window.
  e2e::XScreen x(desktop->env());
  const auto main = x.windows(client->pid());
  ASSERT_FALSE(main.empty());
  const unsigned long otherWindow = startAnotherProgram(x, "300x200+0+0");
  ASSERT_NE(otherWindow, 0u);
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == otherWindow; }, 10));
  // A key in the client first: leaving it then is the operator's doing, which Orca follows.
  client->press("BackSpace");
  e2e::Client::pressHere("alt+Tab");
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == otherWindow; }, 10));
  e2e::Client::pressHere("alt+Tab");
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == main.front(); }, 10));
  expectTheReaderOnThePin();
  typeKeys(pin);
  waitForCabinet();
  expectSaid("Кабинет", mark, 20);

  // The menus, from the keyboard: each is named in Russian.
  mark = orca->mark();
  client->press("F10");
  expectSaid("expanded", mark);
  e2e::Client::pressHere("Right");
  expectSaid("Правка", mark);
  e2e::Client::pressHere("Escape");
  e2e::Client::pressHere("Escape");
  for (const auto& line : orca->said())
    EXPECT_FALSE(contains(line, "Gtk") || contains(line, "WebKit") || contains(line, "gtkmm")) << line;

  // Orca echoes a key or an inserted character by saying it alone.
  for (const auto& line : orca->since(typing)) {
    std::string bare = line;
    while (!bare.empty() && bare.back() == ' ') bare.pop_back();
    EXPECT_FALSE(bare.size() == 1 && contains(pin, bare)) << "a digit was said:\n" << orca->transcript(typing);
    EXPECT_FALSE(contains(line, pin)) << line;
  }
}

// Every message the operator must act on is heard once when it appears, while the focus
// stays in the field: the address unknown, a wrong code, PINs that do not match, a wrong PIN
// with the tries left.
TEST_F(Spoken, EachMessageIsSaidOnceWhenItAppears) {
  auto heardOnce = [&](const std::string& message, size_t mark) {
    ASSERT_TRUE(orca->waitToSay(message, mark)) << "never said «" << message << "»; said:\n" << orca->transcript(mark);
    waitFor([] { return false; }, 1);  // a second saying would come at once
    int times = 0;
    for (const auto& line : orca->since(mark)) times += contains(line, message);
    EXPECT_EQ(times, 1) << message << ":\n" << orca->transcript(mark);
  };
  client->start();
  waitForFocusedField();
  size_t mark = orca->mark();
  ASSERT_TRUE(client->send("type:nobody@example.com\nkey:return\n"));
  heardOnce("Такой почты нет в Quorix", mark);

  client->press("ctrl+a");
  e2e::Client::pressHere("BackSpace");
  ASSERT_TRUE(client->send("type:operator@example.com\nkey:return\n"));
  waitForStep("Код из письма", "Вход");
  std::string code;
  ASSERT_TRUE(waitFor([&] { return !(code = service->latestCode("operator@example.com")).empty(); }));
  mark = orca->mark();
  typeKeys(code == "000000" ? "111111" : "000000");
  heardOnce("Неверный код", mark);

  ASSERT_TRUE(client->send("type:" + code + "\n"));
  waitForStep("Придумайте ПИН-код");
  typeKeys("9786");
  waitForStep("Повторите ПИН-код");
  mark = orca->mark();
  typeKeys("9768");
  heardOnce("ПИН-коды не совпали. Придумайте ещё раз", mark);
  waitForStep("Придумайте ПИН-код");
  typeKeys("9786");
  waitForStep("Повторите ПИН-код");
  typeKeys("9786");
  waitForCabinet();

  client->press("ctrl+l");
  waitForStep("Введите ПИН-код");
  mark = orca->mark();
  typeKeys("1111");
  heardOnce("Неверный ПИН-код. Осталось попыток: 4", mark);
  typeKeys("9786");
  waitForCabinet();

  // Signed in elsewhere: back on the sign-in screen, whose note says why.
  mark = orca->mark();
  service->post("/dev/revoke", {{"reason", "elsewhere"}});
  waitForStep("Вход");
  heardOnce("Вы вошли в Quorix на другом устройстве", mark);
}

// The page itself, from the keyboard: Tab passes the rail (the engine crashed on a link there)
// and reaches a conversation, which is read out and keeps the focus while the page's poll
// brings another one in above it.
TEST_F(Spoken, TheCabinetPageIsReadAndKeepsItsPlace) {
#if QUORIX_GTK_MINOR < 14
  GTEST_SKIP() << "GTK 4." << QUORIX_GTK_MINOR
               << " cannot hand the web process's accessible tree to its own (GTK 4.14 can)";
#endif
  client->defaults({"write", "launchAsked", "-bool", "true"});
  signInWithNewPin("2468");
  auto dialog = service->post("/dev/visitor/message", {{"text", "Есть ли доставка?"}, {"visitor", "Анна"}});
  ASSERT_TRUE(dialog.contains("dialog")) << dialog.dump();
  const auto id = dialog["dialog"];
  const std::string idText = id.is_string() ? id.get<std::string>() : id.dump();
  ASSERT_TRUE(waitFor([&] { return contains(client->ask("js:document.body.innerText").value_or(""), "Анна"); }));
  ASSERT_TRUE(client->ask("js:document.activeElement.blur(), 'ok'").has_value());

  size_t mark = orca->mark();
  client->press("Tab");
  bool onIt = false;
  for (int i = 0; i < 30 && !onIt; ++i) {
    if (i) e2e::Client::pressHere("Tab");
    onIt = orca->waitToSay("Анна", mark, 2);
  }
  ASSERT_TRUE(onIt) << orca->transcript(mark);
  // The conversation is read as the operator sees it: who, and what they wrote.
  expectSaid("Есть ли доставка?", mark, 2);
  EXPECT_TRUE(contains(orca->transcript(mark), "Отчёт")) << orca->transcript(mark);

  // Another conversation comes in above it, through the page's poll: the conversation keeps
  // the keyboard, and Return opens it.
  service->post("/dev/visitor/message", {{"text", "Добрый день"}, {"visitor", "Борис"}});
  ASSERT_TRUE(waitFor([&] { return contains(client->ask("js:document.body.innerText").value_or(""), "Борис"); }));
  e2e::Client::pressHere("Return");
  ASSERT_TRUE(waitFor([&] { return contains(client->ask("js:location.hash").value_or(""), "/dialogs/" + idText); }, 10))
      << client->ask("js:location.hash").value_or("");

  EXPECT_FALSE(contains(orca->transcript(), "аварийно")) << orca->transcript();
}

// A visitor writes while the window is hidden: the card is heard without the keyboard leaving
// the program in front, the status icon's «Ответить…» takes the operator to its reply field,
// which says whom it answers, and the reply is confirmed.
TEST_F(Spoken, AVisitorsMessageIsHeardAndAnsweredFromTheKeyboard) {
  client->defaults({"write", "launchAsked", "-bool", "true"});
  signInWithNewPin("1357");
  const std::string name = itemName();
  ASSERT_FALSE(name.empty()) << "no status icon on the bus";
  client->press("ctrl+w");
  ASSERT_TRUE(client->askUntil("state", [](const std::string& s) { return contains(s, "hidden=true"); }));
  // Another program is in front, with the keyboard.
  e2e::Child other({"/usr/bin/xlogo"}, desktop->env(), home / "xlogo.log");
  std::string found;
  ASSERT_TRUE(waitFor([&] {
    found = runProcess({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "xlogo"}).out;
    return !found.empty();
  }));
  const e2e::XScreen x;
  const unsigned long front = std::stoul(found);
  x.activate(front);
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == front; }));

  size_t mark = orca->mark();
  client->remove("popup.png");
  service->post("/dev/visitor/message", {{"text", "Есть ли доставка?"}, {"visitor", "Анна"}});
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); })) << "no popup";
#if QUORIX_GTK_MINOR >= 14
  expectSaid("Входящее сообщение: Анна — ", mark);
  expectSaid("Есть ли доставка?", mark);
#endif
  EXPECT_EQ(x.activeWindow(), front) << "the card took the keyboard";
  waitFor([] { return false; }, 1);  // what the card's controls would say comes at once
  for (const auto& line : orca->since(mark))
    EXPECT_FALSE(contains(line, "Закрыть") || contains(line, "button")) << orca->transcript(mark);

  mark = orca->mark();
  std::string layout;
  ASSERT_TRUE(waitFor([&] {
    layout = call(name, "/MenuBar", "com.canonical.dbusmenu.GetLayout", {"0", "1", "[]"});
    return contains(layout, "Ответить…");
  })) << layout;
  call(name, "/MenuBar", "com.canonical.dbusmenu.Event", {"4", "clicked", "<0>", "0"});
  ASSERT_TRUE(waitFor([&] { return e2e::Client::activePid() == client->pid(); })) << "the card has not the keyboard";
  expectSaid("Ответ посетителю", mark);
  expectSaid("Анна — ", mark);
  mark = orca->mark();
  runProcess({"/usr/bin/xdotool", "type", "--delay", "40", "Yes"});
  e2e::Client::pressHere("Return");
  ASSERT_TRUE(waitFor([&] { return contains(service->get("/dev/replies").dump(), "Yes"); }));
#if QUORIX_GTK_MINOR >= 14
  expectSaid("Отправлено", mark);
#endif

  // The next one, with the other program in front again: a shortcut of the desktop's own,
  // bound to the client's action, takes the keyboard to the card.
  x.activate(front);
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == front; }));
  client->remove("popup.png");
  mark = orca->mark();
  service->post("/dev/visitor/message", {{"text", "А в Казань?"}, {"visitor", "Борис"}});
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); })) << "no popup";
  runProcess({"/usr/bin/gapplication", "action", client->applicationId(), "quick-reply"}, desktop->env());
  ASSERT_TRUE(waitFor([&] { return e2e::Client::activePid() == client->pid(); })) << "the card has not the keyboard";
  expectSaid("Борис — ", mark);
}

}  // namespace

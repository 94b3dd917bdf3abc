// The status icon as a panel meets it on the session bus: the counts in its title and tooltip, the
// attention state, a click that hides and shows the window, and the menu's «Ответить…» while a
// card waits and «Выйти из Quorix».
#include <gtest/gtest.h>

#include <regex>

#include "e2e/Journey.h"
#include "e2e/XScreen.h"

namespace {

using e2e::waitFor;

class StatusIcon : public e2e::Journey {
 protected:
  std::string property(const std::string& name, const std::string& property) {
    return call(name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                {"org.kde.StatusNotifierItem", property});
  }
};

TEST_F(StatusIcon, ThePanelReadsTheCountsAndItsClicksWork) {
  signInWithNewPin("1357");
  const std::string name = itemName();
  ASSERT_FALSE(name.empty()) << "no status icon on the bus";
  EXPECT_NE(property(name, "IconName").find("ru.quorix.Quorix"), std::string::npos) << property(name, "IconName");

  // A visitor waits: the tooltip counts them and the icon asks for attention.
  auto posted = service->post("/dev/visitor/message", {{"text", "Здравствуйте"}, {"visitor", "Олег"}});
  ASSERT_TRUE(posted.is_object()) << posted;
  std::string tip;
  EXPECT_TRUE(waitFor([&] {
    tip = property(name, "ToolTip");
    return tip.find("ждут: 0") == std::string::npos && tip.find("ждут: ") != std::string::npos;
  })) << tip;
  EXPECT_NE(tip.find("'Quorix', 'непрочитанных: "), std::string::npos) << tip;
  // The title, which some panels show alone, carries the count too.
  const std::string title = property(name, "Title");
  EXPECT_TRUE(std::regex_search(title, std::regex("Quorix — (непрочитанных: [1-9][0-9]*, )?ждут: [1-9]"))) << title;
  EXPECT_NE(property(name, "Status").find("NeedsAttention"), std::string::npos) << property(name, "Status");

  // A click on the icon hides the window in front and in use, the next one brings it back.
  const e2e::XScreen x;
  const std::string main = client->mainWindow();
  ASSERT_FALSE(main.empty());
  x.activate(std::stoul(main));
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == std::stoul(main); }, 10)) << "the window is not in use";
  call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", {"0", "0"});
  auto state = client->askUntil("state", [](const std::string& s) { return s.find("hidden=true") != std::string::npos; });
  ASSERT_TRUE(state && state->find("hidden=true") != std::string::npos) << state.value_or("<no answer>");
  call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", {"0", "0"});
  state = client->askUntil("state", [](const std::string& s) { return s.find("hidden=false") != std::string::npos; });
  ASSERT_TRUE(state && state->find("hidden=false") != std::string::npos) << state.value_or("<no answer>");

  // Hidden, a visitor writes: while the card waits the menu offers «Ответить…», which opens the
  // card's reply field with the keyboard; what is typed there is sent.
  x.activate(std::stoul(client->mainWindow()));
  ASSERT_TRUE(waitFor([&] { return x.activeWindow() == std::stoul(client->mainWindow()); }, 10));
  call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", {"0", "0"});
  ASSERT_TRUE(client->askUntil("state", [](const std::string& s) { return s.find("hidden=true") != std::string::npos; }));
  EXPECT_EQ(call(name, "/MenuBar", "com.canonical.dbusmenu.GetLayout", {"0", "1", "[]"}).find("Ответить…"),
            std::string::npos);
  client->remove("popup.png");
  posted = service->post("/dev/visitor/message", {{"text", "Вы доставляете?"}, {"visitor", "Зоя"}});
  ASSERT_TRUE(posted.is_object()) << posted;
  ASSERT_TRUE(waitFor([&] { return isPng("popup.png"); })) << "no popup";
  std::string layout;
  ASSERT_TRUE(waitFor([&] {
    layout = call(name, "/MenuBar", "com.canonical.dbusmenu.GetLayout", {"0", "1", "[]"});
    return layout.find("Ответить…") != std::string::npos;
  })) << layout;
  EXPECT_NE(layout.find("'accessible-desc': <'Ответить…'>"), std::string::npos) << layout;
  call(name, "/MenuBar", "com.canonical.dbusmenu.Event", {"4", "clicked", "<0>", "0"});
  ASSERT_TRUE(waitFor([&] { return e2e::Client::activePid() == client->pid(); })) << "the card has not the keyboard";
  runProcess({"/usr/bin/xdotool", "type", "--delay", "40", "Yes, we do"});
  e2e::Client::pressHere("Return");
  ASSERT_TRUE(waitFor([&] { return service->get("/dev/replies").dump().find("Yes, we do") != std::string::npos; }))
      << service->get("/dev/replies").dump();
  // The card went with the reply: so did «Ответить…».
  EXPECT_TRUE(waitFor([&] {
    layout = call(name, "/MenuBar", "com.canonical.dbusmenu.GetLayout", {"0", "1", "[]"});
    return layout.find("Ответить…") == std::string::npos;
  })) << layout;

  // The menu lists its four items; «Настройки…» opens the settings, the last one quits.
  layout = call(name, "/MenuBar", "com.canonical.dbusmenu.GetLayout", {"0", "1", "[]"});
  EXPECT_NE(layout.find("Открыть Quorix"), std::string::npos) << layout;
  EXPECT_NE(layout.find("Настройки…"), std::string::npos) << layout;
  call(name, "/MenuBar", "com.canonical.dbusmenu.Event", {"5", "clicked", "<0>", "0"});
  EXPECT_TRUE(waitFor([&] { return !client->windowTitled("Настройки").empty(); })) << "no settings window";
  EXPECT_NE(layout.find("Заблокировать (ПИН-код)"), std::string::npos) << layout;
  EXPECT_NE(layout.find("Выйти из Quorix"), std::string::npos) << layout;
  call(name, "/MenuBar", "com.canonical.dbusmenu.Event", {"3", "clicked", "<0>", "0"});
  EXPECT_TRUE(client->waitForExit(20));
}

}  // namespace

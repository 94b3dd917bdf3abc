// The real client as a screen reader meets it: the accessibility bus up, the client's AT-SPI
// bridge on, its tree read by pyatspi through the sign-in, code and PIN steps.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "e2e/AccessibleJourney.h"

namespace {

using e2e::contains;
using e2e::waitFor;
using Tree = std::vector<nlohmann::json>;

class ScreenReader : public e2e::AccessibleJourney {
 public:
  // The visible objects of the client's windows (GTK 4.8 does not report them as showing).
  Tree tree(bool page = false) {
    std::vector<std::string> argv{"/usr/bin/python3", QUORIX_E2E_DIR "/a11y-tree.py", std::to_string(client->pid())};
    if (page) argv.push_back("--page");
    auto r = runProcess(argv, desktop->env());
    Tree out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      auto item = nlohmann::json::parse(line, nullptr, false);
      if (item.is_object()) out.push_back(item);
    }
    return out;
  }
  // Waits until an object with this role and name is showing; returns the tree then.
  Tree waitForObject(const std::string& role, const std::string& name) {
    Tree last;
    waitFor([&] { return find(last = tree(), role, name) != nullptr; }, 30);
    return last;
  }
  static const nlohmann::json* find(const Tree& tree, const std::string& role, const std::string& name) {
    for (const auto& item : tree)
      if (item.value("role", "") == role && item.value("name", "") == name) return &item;
    return nullptr;
  }
  // An object of the web page with one of these roles whose name has `part` in it.
  static bool inPage(const nlohmann::json& item, const std::vector<std::string>& roles, const std::string& part) {
    return item.value("page", false) && contains(item.value("name", ""), part) &&
           std::find(roles.begin(), roles.end(), item.value("role", "")) != roles.end();
  }
  static const nlohmann::json* findInPage(const Tree& tree, const std::vector<std::string>& roles,
                                          const std::string& part) {
    for (const auto& item : tree)
      if (inPage(item, roles, part)) return &item;
    return nullptr;
  }
  // The innermost focused object: the web view holds the focus for the page's element.
  static const nlohmann::json* focused(const Tree& tree) {
    const nlohmann::json* last = nullptr;
    for (const auto& item : tree)
      if (item.value("focused", false)) last = &item;
    return last;
  }
  // No control the operator can reach is read without a name, or by its class name.
  static void expectAllNamed(const Tree& tree, const std::string& screen) {
    int controls = 0;
    for (const auto& item : tree) {
      std::string role = item.value("role", ""), name = item.value("name", "");
      bool control = item.value("focusable", false) || role == "push button" || role == "text" || role == "password text" ||
                     role == "toggle button" || role == "check box" || role == "link";
      if (!control && role != "panel") continue;
      // GTK reads an unnamed object by its class name.
      EXPECT_FALSE(contains(name, "gtkmm__") || contains(name, "Gtk")) << screen << ": " << item.dump();
      if (!control) continue;
      ++controls;
      EXPECT_FALSE(name.empty()) << screen << ": " << item.dump();
      EXPECT_NE(role, "unknown") << screen << ": " << item.dump();
    }
    EXPECT_GT(controls, 0) << screen;
  }
  std::string dump(const Tree& tree) {
    std::string out;
    for (const auto& item : tree) out += item.dump() + "\n";
    return out;
  }

};

TEST_F(ScreenReader, ReadsTheSignInAndPinSteps) {
  client->start();
  waitForFocusedField();
  Tree email = waitForObject("text", "Почта");
  ASSERT_TRUE(find(email, "text", "Почта")) << dump(email);
  EXPECT_TRUE(find(email, "push button", "Получить код")) << dump(email);
  expectAllNamed(email, "e-mail step");

  ASSERT_TRUE(client->send("type:operator@example.com\nkey:return\n"));
  std::string code;
  ASSERT_TRUE(waitFor([&] { return !(code = service->latestCode("operator@example.com")).empty(); }));
  Tree codeStep = waitForObject("text", "Код из письма на operator@example.com, 6 цифр");
  ASSERT_TRUE(find(codeStep, "text", "Код из письма на operator@example.com, 6 цифр")) << dump(codeStep);
  expectAllNamed(codeStep, "code step");
  // Read as one field, with the digits typed so far.
  ASSERT_TRUE(client->send("type:" + code.substr(0, 2) + "\n"));
  const std::string typed = "Введено 2 из 6: " + code.substr(0, 1) + " " + code.substr(1, 1);
  ASSERT_TRUE(waitFor([&] {
    auto* field = find(codeStep = tree(), "text", "Код из письма на operator@example.com, 6 цифр");
    return field && field->value("description", "") == typed;
  }, 10)) << dump(codeStep);

  ASSERT_TRUE(client->send("type:" + code.substr(2) + "\n"));
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(client->dataDir() / "token"); }));
  Tree pinStep = waitForObject("password text", "Придумайте ПИН-код, 4 цифры");
  ASSERT_TRUE(find(pinStep, "password text", "Придумайте ПИН-код, 4 цифры")) << dump(pinStep);
  expectAllNamed(pinStep, "PIN step");
  ASSERT_TRUE(client->send("type:24\n"));
  // Only the count is heard, never the digits.
  ASSERT_TRUE(waitFor([&] {
    pinStep = tree();
    auto* field = find(pinStep, "password text", "Придумайте ПИН-код, 4 цифры");
    return field && field->value("description", "") == "Введено 2 из 4";
  }, 10)) << dump(pinStep);
  for (const auto& item : pinStep) {
    EXPECT_FALSE(contains(item.value("text", ""), "24")) << item.dump();
    EXPECT_FALSE(contains(item.value("description", ""), "24")) << item.dump();
    EXPECT_FALSE(contains(item.value("name", ""), "24")) << item.dump();
  }
}

// The cabinet is the page itself to a screen reader: its heading, its conversations and the
// reply field are in the client's tree, and Tab takes the keyboard through them.
TEST_F(ScreenReader, ReadsTheCabinetPageAndTabReachesItsControls) {
#if QUORIX_GTK_MINOR < 14
  GTEST_SKIP() << "GTK 4." << QUORIX_GTK_MINOR
               << " cannot hand the web process's accessible tree to its own (GTK 4.14 can)";
#endif
  client->defaults({"write", "launchAsked", "-bool", "true"});  // no setup card over the page
  signInWithNewPin("2468");
  auto dialog = service->post("/dev/visitor/message", {{"text", "Есть ли доставка?"}, {"visitor", "Анна"}});
  ASSERT_TRUE(dialog.contains("dialog")) << dialog.dump();
  const std::string id = dialog["dialog"].is_string() ? dialog["dialog"].get<std::string>() : dialog["dialog"].dump();
  ASSERT_TRUE(client->ask("js:location.hash = '#/dialogs/" + id + "'").has_value());

  // The reply field is named by the page's own title for it.
  const std::vector<std::string> fields{"entry", "text"};
  const std::string reply = "Enter — отправить";
  Tree page;
  ASSERT_TRUE(waitFor([&] {
    page = tree(true);
    return findInPage(page, {"heading"}, "Диалоги") && findInPage(page, {"link"}, "Анна") &&
           findInPage(page, {"list item"}, "") && findInPage(page, fields, reply);
  }, 20)) << dump(page);

  // From the top of the page, with real Tab presses in the window the operator is in.
  ASSERT_TRUE(client->ask("js:document.activeElement.blur(), 'ok'").has_value());
  bool reachedDialog = false, reachedReply = false;
  std::string path;  // what had the focus after each Tab
  client->press("Tab");
  for (int i = 0; i < 40 && !(reachedDialog && reachedReply); ++i) {
    if (i) e2e::Client::pressHere("Tab");
    const nlohmann::json* now = nullptr;
    waitFor([&] { return (now = focused(page = tree(true))) != nullptr; }, 5);
    path += now ? now->value("role", "") + " «" + now->value("name", "") + "»\n" : "(none)\n";
    if (!now) continue;
    reachedDialog = reachedDialog || inPage(*now, {"link"}, "Анна");
    // After the conversation: the order the page has them in.
    reachedReply = reachedReply || (reachedDialog && inPage(*now, fields, reply));
  }
  EXPECT_TRUE(reachedDialog) << path;
  EXPECT_TRUE(reachedReply) << path;
}

// An error is heard when it appears, while the focus stays in the field being typed in.
TEST_F(ScreenReader, AnErrorIsAnnouncedWithoutMovingTheFocus) {
#if QUORIX_GTK_MINOR < 14
  GTEST_SKIP() << "GTK 4." << QUORIX_GTK_MINOR << " has no announcements (GTK 4.14 has)";
#endif
  client->start();
  waitForFocusedField();
  auto log = home / "heard.log";
  e2e::Child listener({"/usr/bin/python3", QUORIX_E2E_DIR "/a11y-listen.py", std::to_string(client->pid()), "60"},
                      desktop->env(), log);
  ASSERT_TRUE(waitFor([&] { return contains(files::read(log).value_or(""), "listening"); }, 15))
      << files::read(log).value_or("");
  ASSERT_TRUE(client->send("type:nobody@example.com\nkey:return\n"));
  ASSERT_TRUE(waitFor([&] { return contains(files::read(log).value_or(""), "Такой почты нет в Quorix"); }, 15))
      << files::read(log).value_or("");
  const Tree now = tree();
  const nlohmann::json* field = find(now, "text", "Почта");
  ASSERT_TRUE(field) << dump(now);
  EXPECT_TRUE(field->value("focused", false)) << dump(now);
}

}  // namespace

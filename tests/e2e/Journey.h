#pragma once
// The fixture of the end-to-end tests: a local service and a client in one throw-away home.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2e/Client.h"
#include "e2e/XScreen.h"

namespace e2e {

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Journey : public testing::Test {
 public:
  void SetUp() override {
    home = TempHome::makeDir("e2e");
    service = std::make_unique<Service>(home);
    ASSERT_GT(service->port(), 0) << files::read(home / "devservice.log").value_or("");
    desktop = std::make_unique<Desktop>(home, notificationService);
    client = std::make_unique<Client>(home, service->url(), *desktop);
  }
  void TearDown() override {
    other.reset();
    client.reset();
    service.reset();
    desktop.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }

  // The focused field is the sign-in's address field once the window is up.
  void waitForFocusedField() {
    auto responder = client->askUntil("responder", [](const std::string& r) { return r == "GtkText"; });
    ASSERT_EQ(responder.value_or("<none>"), "GtkText");
  }
  // A step is up when its title is on screen (and the one before is gone) and its field has
  // the keyboard: typing earlier could land in the step that is leaving.
  void waitForStep(const std::string& title, const std::string& leaving = {}) {
    auto shown = client->askUntil("texts", [&](const std::string& t) {
      return t.find(" " + title + "\n") != std::string::npos &&
             (leaving.empty() || t.find(" " + leaving + "\n") == std::string::npos);
    });
    ASSERT_TRUE(shown && shown->find(" " + title + "\n") != std::string::npos) << "no step «" << title << "»";
    waitForFocusedField();
  }
  // The signed-in dashboard: the session cookie itself is out of the page script's reach.
  void waitForCabinet() {
    const std::string probe = "js:location.pathname + ' ' + typeof window.quorixNative";
    auto page = client->askUntil(probe, [](const std::string& r) { return r == "/app object"; }, 40);
    ASSERT_EQ(page.value_or("<no answer>"), "/app object");
  }
  void signInWithNewPin(const std::string& pin) {
    client->start();
    signInOnScreen(pin);
  }
  // The same from the sign-in screen of a running client.
  void signInOnScreen(const std::string& pin) {
    waitForFocusedField();
    ASSERT_TRUE(client->send("type:operator@example.com\nkey:return\n"));
    std::string code;
    ASSERT_TRUE(waitFor([&] { return !(code = service->latestCode("operator@example.com")).empty(); }));
    // The code step replaces the address step as soon as the reply is in.
    waitForStep("Код из письма", "Вход");
    ASSERT_TRUE(client->send("type:" + code + "\n"));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(client->dataDir() / "token"); }));
    waitForStep("Придумайте ПИН-код");
    ASSERT_TRUE(client->send("type:" + pin + "\n"));
    waitForStep("Повторите ПИН-код");
    ASSERT_TRUE(client->send("type:" + pin + "\n"));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(client->dataDir() / "pin"); }));
    waitForCabinet();
  }
  // Whether a web engine process runs under the client (the sandbox starts it a level or two down).
  bool webProcessUp() {
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;  // not a process
      std::ifstream stat(entry.path() / "stat");
      std::string text((std::istreambuf_iterator<char>(stat)), {});
      auto close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(text.substr(close + 2));
      std::string state;
      pid_t parent = 0;
      rest >> state >> parent;
      children[parent].push_back(static_cast<pid_t>(std::stoi(name)));
    }
    std::vector<pid_t> todo{client->pid()};
    while (!todo.empty()) {
      pid_t p = todo.back();
      todo.pop_back();
      std::ifstream cmdline("/proc/" + std::to_string(p) + "/cmdline");
      std::string command((std::istreambuf_iterator<char>(cmdline)), {});
      if (command.find("WebKitWebProcess") != std::string::npos && command.rfind("/usr/bin/bwrap", 0) != 0) return true;
      for (pid_t c : children[p]) todo.push_back(c);
    }
    return false;
  }
  // The service's log of the cabinet page's requests.
  int pageRequests() {
    int n = 0;
    const auto log = service->get("/dev/requests");
    for (const auto& r : log["requests"])
      if (r.value("method", "") == "GET" && r.value("path", "").rfind("/app", 0) == 0) ++n;
    return n;
  }
  // A restart with a stored sign-in, up to the unlock screen with the engine behind it.
  void restartToTheUnlockScreen() {
    client->stop();
    service->del("/dev/requests");
    client->start();
    waitForStep("Введите ПИН-код");
    ASSERT_TRUE(waitFor([&] { return webProcessUp(); })) << "no web engine behind the unlock screen";
  }
  // The service's monotonic clock, which stamps its request log.
  static double serviceClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
  }
  // Nothing was asked of the service before `typed`; then the page, in one request.
  void expectThePageOnlyAfter(double typed) {
    waitForCabinet();
    auto log = service->get("/dev/requests")["requests"];
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].value("path", ""), "/app") << log.dump();
    EXPECT_GE(log[0].value("at", 0.0), typed) << "asked before the PIN was typed";
    EXPECT_EQ(pageRequests(), 1) << log.dump();
  }
  // The status icon's name on the bus, once the client has taken it.
  std::string itemName() {
    std::string name;
    waitFor([&] {
      auto names = desktop->run({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                 "--object-path", "/org/freedesktop/DBus", "--method",
                                 "org.freedesktop.DBus.ListNames"}).out;
      std::smatch found;
      if (std::regex_search(names, found, std::regex("org\\.kde\\.StatusNotifierItem-[0-9]+-1"))) name = found[0];
      return !name.empty();
    });
    return name;
  }
  // A method of `name` on the session bus, as a panel calls it.
  std::string call(const std::string& name, const std::string& path, const std::string& method,
                   std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/gdbus", "call",  "--session", "--dest", name,
                                     "--object-path",  path,    "--method",  method};
    argv.insert(argv.end(), args.begin(), args.end());
    return desktop->run(argv).out;
  }
  bool isPng(const std::string& name) {
    auto bytes = client->file(name);
    return bytes && bytes->size() > 8 && bytes->substr(1, 3) == "PNG";
  }

  // Another program's window, xmessage at `geometry` ("WxH+X+Y"), activated as the operator
  // does when turning to it; 0 when it never showed.
  unsigned long startAnotherProgram(const XScreen& x, const std::string& geometry,
                                    const std::map<std::string, std::string>& env = {}) {
    other = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/xmessage", "-title", "Another program", "-geometry", geometry, "Another program"},
        env, home / "other.log");
    unsigned long window = 0;
    waitFor([&] {
      auto found = x.windowsNamed("^Another program$");
      window = found.empty() ? 0 : found.front();
      return window != 0;
    });
    if (window) x.activate(window);
    return window;
  }

  bool notificationService = true;  // false: a bare session bus, nothing shows notifications
  std::filesystem::path home;
  std::unique_ptr<Child> other;  // another program's window
  std::unique_ptr<Service> service;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<Client> client;
};

}  // namespace e2e

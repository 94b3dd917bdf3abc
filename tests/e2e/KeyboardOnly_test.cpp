// The whole way in with the keyboard alone: real key presses through the X server, from the
// e-mail step to the cabinet and its setup card. It takes the display's focus, so the suite
// runs it on its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/Journey.h"

namespace {

using e2e::waitFor;

class KeyboardOnly : public e2e::Journey {
 public:
  // Each character as the key that types it.
  static std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) {
      if (c == '@')
        keys.push_back("at");
      else if (c == '.')
        keys.push_back("period");
      else
        keys.push_back(std::string(1, c));
    }
    return keys;
  }
  // Real presses to the client's window, which the window manager brings to the front first.
  void press(const std::vector<std::string>& keys) {
    auto found = runProcess({"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(client->pid()),
                             "--name", "^Quorix$"});
    std::string window = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(window.empty()) << "no window of the client";
    runProcess({"/usr/bin/xdotool", "windowactivate", "--sync", window});
    std::vector<std::string> argv{"/usr/bin/xdotool", "key", "--clearmodifiers", "--delay", "30"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    runProcess(argv);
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
};

TEST_F(KeyboardOnly, FromTheEmailStepToTheCabinet) {
  client->start();
  waitForFocusedField();
  auto email = keysOf("operator@example.com");
  email.push_back("Return");
  press(email);
  std::string code;
  ASSERT_TRUE(waitFor([&] { return !(code = service->latestCode("operator@example.com")).empty(); }));
  // The code step replaces the address step as soon as the reply is in; its field takes the
  // keyboard a moment after it shows.
  waitForStep("Код из письма", "Вход");
  press(keysOf(code));
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(client->dataDir() / "token"); }));
  waitForStep("Придумайте ПИН-код");
  press(keysOf("2468"));
  waitForStep("Повторите ПИН-код");
  press(keysOf("2468"));
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(client->dataDir() / "pin"); }));
  waitForCabinet();

  // The setup card over the cabinet: Return takes its button (turn on launch at login).
  auto entry = client->home() / "home/.config/autostart" / (client->applicationId() + ".desktop");
  ASSERT_TRUE(waitFor([&] {
    press({"Return"});
    return client->preference("launchAsked") == "true";
  }, 20)) << "the setup card did not answer the keyboard";
  EXPECT_TRUE(std::filesystem::exists(entry)) << entry;
}

// A restart with a stored sign-in: the engine comes up behind the unlock screen, yet nothing is
// asked of the service until the right PIN is typed, and then the page comes in one request.
TEST_F(KeyboardOnly, UnlockingAfterARestartAsksForThePageOnlyAfterThePin) {
  signInWithNewPin("2468");
  client->stop();
  service->del("/dev/requests");
  client->start();
  waitForStep("Введите ПИН-код");
  ASSERT_TRUE(waitFor([&] { return webProcessUp(); })) << "no web engine behind the unlock screen";
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // the clock the service stamps its log with
  const double typed = now.tv_sec + now.tv_nsec / 1e9;
  press(keysOf("2468"));
  waitForCabinet();
  auto log = service->get("/dev/requests")["requests"];
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].value("path", ""), "/app") << log.dump();
  EXPECT_GE(log[0].value("at", 0.0), typed) << "asked before the PIN was typed";
  EXPECT_EQ(pageRequests(), 1) << log.dump();
}

}  // namespace

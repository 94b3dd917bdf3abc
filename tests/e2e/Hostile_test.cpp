// A cabinet page under attack, on the real binaries: hostile frames posting to the bridge,
// frames and scripts leaving for the browser (a stub browser is the desktop's default), and
// a web process killed again and again.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "e2e/Journey.h"

namespace {

using e2e::contains;
using e2e::waitFor;

class Hostile : public e2e::Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    // The desktop's default browser for http and https: a script that notes what it got.
    auto script = home / "stub-browser";
    files::writeAtomic(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + browserLog().string() + "'\n", 0755);
    auto apps = home / "home/.local/share/applications";
    std::filesystem::create_directories(apps);
    files::writeAtomic(apps / "stub-browser.desktop",
                       "[Desktop Entry]\nType=Application\nName=Stub browser\nExec=" + script.string() +
                           " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n",
                       0644);
    std::filesystem::create_directories(home / "home/.config");
    files::writeAtomic(home / "home/.config/mimeapps.list",
                       "[Default Applications]\nx-scheme-handler/http=stub-browser.desktop\n"
                       "x-scheme-handler/https=stub-browser.desktop\n",
                       0644);
  }
  std::filesystem::path browserLog() const { return home / "browser.log"; }
  std::string opened() const { return files::read(browserLog()).value_or(""); }

  // Runs page script and waits until `flag` (a property of the page's window) is true.
  void runUntil(const std::string& js, const std::string& flag) {
    ASSERT_TRUE(client->ask("js:" + js + "; 1"));
    auto done = client->askUntil("js:String(window." + flag + " === true)", [](const std::string& r) { return r == "true"; });
    ASSERT_EQ(done.value_or("<no answer>"), "true");
  }

  // The client's web processes (its descendants of that name).
  std::vector<pid_t> webProcesses() {
    std::vector<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      pid_t pid = std::stoi(name);
      if (!contains(files::read(entry.path() / "cmdline").value_or(""), "WebKitWebProcess")) continue;
      for (pid_t up = pid; up > 1;) {
        if (up == client->pid()) {
          out.push_back(pid);
          break;
        }
        auto stat = files::read("/proc/" + std::to_string(up) + "/stat").value_or("");
        auto close = stat.rfind(')');
        if (close == std::string::npos) break;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        rest >> state >> up;
      }
    }
    return out;
  }
  size_t cabinetLoads() {
    size_t n = 0;
    auto log = service->get("/dev/requests");
    if (log.is_object())
      for (const auto& r : log["requests"]) n += r.value("path", "") == "/app";
    return n;
  }
};

TEST_F(Hostile, NoFrameSpeaksToTheClient) {
  signInWithNewPin("1357");
  ASSERT_TRUE(client->send("hide\n"));
  // Each frame posts a badge, a false alert and a sign-out every way it can, then says so.
  const std::string frame =
      "<script>var ms = [{type:\"badge\",unread:41},{type:\"notify\",id:\"e\",tab:\"e\",title:\"Quorix\","
      "body:\"Сеанс истёк, войдите на evil.example\"},{type:\"logout\"}];"
      "var ways = [function(m){window.webkit.messageHandlers.quorix.postMessage(m)},"
      "function(m){parent.webkit.messageHandlers.quorix.postMessage(m)},"
      "function(m){top.document.dispatchEvent(new CustomEvent(\"quorix-bridge-message\",{detail:m}))}];"
      "ways.forEach(function(w){ms.forEach(function(m){try{w(m)}catch(e){}})});"
      "parent.postMessage(\"frame-done\",\"*\");</script>";
  const std::string js =
      "window.framesDone = 0; addEventListener('message', function(e) { if (e.data === 'frame-done' && "
      "++window.framesDone === 2) window.hostileDone = true; });"
      "var html = " + nlohmann::json(frame).dump() + ";"
      "var a = document.createElement('iframe'); a.src = 'data:text/html;charset=utf-8,' + encodeURIComponent(html);"
      "document.body.appendChild(a);"
      "var b = document.createElement('iframe'); b.sandbox = 'allow-scripts'; b.srcdoc = html;"
      "document.body.appendChild(b)";
  runUntil(js, "hostileDone");

  // A visitor's message still comes through while the window is hidden.
  service->post("/dev/visitor/message", {{"text", "Здравствуйте, есть вопрос"}, {"visitor", "Анна"}});
  auto state = client->askUntil("state", [](const std::string& s) { return contains(s, "Здравствуйте"); });
  ASSERT_TRUE(state && contains(*state, "Здравствуйте")) << "no alert at all";
  EXPECT_FALSE(contains(*state, "evil.example")) << *state;
  EXPECT_FALSE(contains(*state, "badge=41")) << *state;
  ASSERT_TRUE(waitFor([&] { return desktop->shownCount() == 1; })) << desktop->shownCount();
  desktop->run({"/usr/bin/dunstctl", "close-all"});
  ASSERT_TRUE(waitFor([&] { return !desktop->notifications().empty(); }));
  for (const auto& n : desktop->notifications()) EXPECT_FALSE(contains(n.dump(), "evil.example")) << n.dump();
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "token"));
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "pin"));
  waitForCabinet();
}

// Takes the display's keyboard and pointer: run with the other such tests, one at a time.
class HostileKeys : public Hostile {};

TEST_F(HostileKeys, OnlyTheOperatorsKeyOpensTheBrowser) {
  client->defaults({"write", "launchAsked", "-bool", "true"});  // no setup card over the page
  signInWithNewPin("1357");
  // With no click: a data: frame that moves itself away, a frame of another site, and the
  // page sent away twenty times. (Later than a second after the harness's own script, so none
  // of it counts as the operator's action.)
  const std::string away = "http://localhost:" + std::to_string(service->port());
  const std::string dataFrame = "<script>location.href = '" + away + "/from-data-frame';</script>";
  runUntil("setTimeout(function() {"
           " var d = document.createElement('iframe'); d.src = 'data:text/html,' + encodeURIComponent(" +
               nlohmann::json(dataFrame).dump() + "); document.body.appendChild(d);"
               " var f = document.createElement('iframe'); f.src = 'https://evil.example/framed';"
               " document.body.appendChild(f);"
               " var n = 0; (function next() { if (n === 20) { window.hostileDone = true; return; }"
               " location.href = '" + away + "/step-' + (n++); setTimeout(next, 50); })();"
               "}, 1500)",
           "hostileDone");
  waitForCabinet();
  EXPECT_EQ(opened(), "") << "nothing reached the browser by itself";

  // The operator's own key on the page's external link does.
  auto focus = client->askUntil("responder", [](const std::string& r) { return r == "WebKitWebView"; });
  ASSERT_EQ(focus.value_or("<none>"), "WebKitWebView");
  ASSERT_TRUE(client->ask("js:document.querySelector('a[href=\"https://example.com/help\"]').focus(); 1"));
  client->press("Return");
  ASSERT_TRUE(waitFor([&] { return contains(opened(), "https://example.com/help"); })) << opened();
  EXPECT_EQ(opened(), "https://example.com/help\n");
}

TEST_F(Hostile, AWebProcessKilledAgainAndAgainIsReloadedWithBackOffThenLeftForTheOperator) {
  signInWithNewPin("1357");
  for (int kill = 1; kill <= 5; ++kill) {
    const size_t loads = cabinetLoads();
    std::vector<pid_t> pids;
    ASSERT_TRUE(waitFor([&] { return !(pids = webProcesses()).empty(); })) << kill;
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    if (kill == 5) break;
    ASSERT_TRUE(waitFor([&] { return cabinetLoads() > loads; }, 30)) << "reloaded after kill " << kill;
    waitForCabinet();
  }
  const size_t loads = cabinetLoads();
  // The next delay would have been 16 s: nothing comes in twenty.
  std::this_thread::sleep_for(std::chrono::seconds(20));
  EXPECT_EQ(cabinetLoads(), loads) << "no reload after the fifth end within two minutes";
  EXPECT_TRUE(client->running());
  EXPECT_TRUE(std::filesystem::exists(client->dataDir() / "token"));

  client->activateAction("reload");  // as «Перезагрузить» does
  ASSERT_TRUE(waitFor([&] { return cabinetLoads() > loads; }, 30));
  waitForCabinet();
}

}  // namespace

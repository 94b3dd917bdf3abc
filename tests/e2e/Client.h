#pragma once
// The end-to-end rig: the real quorix-devservice and quorix binaries in a throw-away home,
// driven only through the debug directory and the local service's endpoints.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.h"
#include "support/Loopback.h"
#include "support/Process.h"
#include "support/TempHome.h"

extern char** environ;

namespace e2e {

inline std::filesystem::path buildDir() { return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path(); }
// Where quorix and quorix-defaults are taken from: the build, or QUORIX_PROGRAM_DIR (the
// installed package's /usr/bin). The local service always comes from the build.
inline std::filesystem::path programDir() {
  const char* dir = std::getenv("QUORIX_PROGRAM_DIR");
  return dir && *dir ? std::filesystem::path(dir) : buildDir();
}

// Waits, checking every 100 ms, until `done` holds; false when the bound runs out.
inline bool waitFor(const std::function<bool()>& done, double seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// A child process with its output in a file; ended (TERM, then KILL) when dropped. An empty
// value in `env` takes that variable away.
class Child {
 public:
  Child(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
        const std::filesystem::path& log) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!env.count(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
    }
    for (const auto& [k, v] : env)
      if (!v.empty()) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    for (auto& s : argv) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!waitFor([&] { return !running(); }, 5)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// The local service as its own process on a free loopback port.
class Service {
 public:
  explicit Service(const std::filesystem::path& home) : log_(home / "devservice.log") { start(0); }
  void start(int port) {
    child_ = std::make_unique<Child>(
        std::vector<std::string>{(buildDir() / "quorix-devservice").string(), "--port", std::to_string(port),
                                 "--resend-after", "0", "--sessions", (log_.parent_path() / "sessions.json").string()},
        std::map<std::string, std::string>{}, log_);
    static const std::regex line("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    std::smatch m;
    std::string text;
    bool up = waitFor(
        [&] {
          text = files::read(log_).value_or("");
          return std::regex_search(text, m, line);
        },
        10);
    if (up) port_ = std::stoi(m[1]);
  }
  void stop() { child_.reset(); }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  nlohmann::json get(const std::string& path) {
    loopback::Client c("127.0.0.1", port_);
    auto r = c.Get(path);
    return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
  }
  nlohmann::json post(const std::string& path, const nlohmann::json& body) {
    loopback::Client c("127.0.0.1", port_);
    auto r = c.Post(path, body.dump(), "application/json");
    return r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
  }
  void del(const std::string& path) {
    loopback::Client c("127.0.0.1", port_);
    c.Delete(path);
  }
  std::string latestCode(const std::string& email) {
    auto j = get("/dev/mailbox/latest?email=" + email);
    return j.is_object() ? j.value("code", "") : "";
  }

 private:
  std::filesystem::path log_;
  std::unique_ptr<Child> child_;
  int port_ = 0;
};

// A session bus of its own with a real notification daemon on it (or, for a bare window
// manager, none), so tests never see each other's notifications.
class Desktop {
 public:
  explicit Desktop(const std::filesystem::path& home, bool notificationService = true) : home_(home) {
    auto busLog = home / "bus.address";
    std::vector<std::string> daemon{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"};
    if (!notificationService) {
      // The session bus's own settings, without the installed services it could start.
      auto conf = home / "bare-bus.conf";
      files::writeAtomic(conf,
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                         "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n",
                         0644);
      daemon = {"/usr/bin/dbus-daemon", "--config-file=" + conf.string(), "--nofork", "--print-address=1"};
    }
    bus_ = std::make_unique<Child>(daemon, std::map<std::string, std::string>{}, busLog);
    waitFor([&] { return files::read(busLog).value_or("").find('\n') != std::string::npos; }, 10);
    auto text = files::read(busLog).value_or("");
    address_ = text.substr(0, text.find('\n'));
    if (!notificationService) return;
    auto conf = home / "dunstrc";
    files::writeAtomic(conf,
                       "[global]\n    monitor = 0\n    follow = none\n    sticky_history = yes\n"
                       "    history_length = 100\n    idle_threshold = 0\n"
                       "[urgency_normal]\n    timeout = 0\n",
                       0644);
    daemon_ = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/dunst", "-config", conf.string()},
                                      env(), home / "dunst.log");
    waitFor([&] { return run({"/usr/bin/dunstctl", "is-paused"}).exitCode == 0; }, 10);
    // The history is read through busctl; a rig that cannot read it says so here, not as a
    // notification that never came.
    auto history = runProcess({"/usr/bin/dunstctl", "history"}, env(), ProcessErrors::captured);
    if (history.exitCode != 0) ADD_FAILURE() << "dunstctl history cannot be read: " << history.out;
  }
  ~Desktop() {
    daemon_.reset();
    bus_.reset();
  }
  std::map<std::string, std::string> env() const { return {{"DBUS_SESSION_BUS_ADDRESS", address_}}; }
  const std::string& address() const { return address_; }
  // What crosses the bus from now on, as dbus-monitor prints it, for the calls and signals
  // matching `rules`; kept in `log` until the monitor is dropped.
  std::unique_ptr<Child> monitor(const std::vector<std::string>& rules, const std::filesystem::path& log) const {
    std::vector<std::string> argv{"/usr/bin/dbus-monitor", "--address", address_};
    argv.insert(argv.end(), rules.begin(), rules.end());
    auto child = std::make_unique<Child>(argv, std::map<std::string, std::string>{}, log);
    // Listening once it has said so.
    waitFor([&] { return files::read(log).value_or("").find("NameAcquired") != std::string::npos; }, 10);
    return child;
  }
  ProcessResult run(const std::vector<std::string>& argv) const { return runProcess(argv, env()); }
  // What the daemon was sent, newest first (shown and past ones).
  std::vector<nlohmann::json> notifications() const {
    std::vector<nlohmann::json> out;
    auto history = nlohmann::json::parse(run({"/usr/bin/dunstctl", "history"}).out, nullptr, false);
    if (history.is_object() && history.contains("data") && !history["data"].empty())
      for (const auto& n : history["data"][0]) out.push_back(n);
    return out;
  }
  // The notification on screen, clicked.
  void clickNotification() const { run({"/usr/bin/dunstctl", "action", "0"}); }
  int shownCount() const {
    auto out = run({"/usr/bin/dunstctl", "count", "displayed"}).out;
    return out.empty() ? 0 : std::atoi(out.c_str());
  }

 private:
  std::filesystem::path home_;
  std::string address_;
  std::unique_ptr<Child> bus_, daemon_;
};

// One client with its own home, profile and debug directory.
class Client {
 public:
  Client(const std::filesystem::path& home, const std::string& serverUrl, const Desktop& desktop) : home_(home) {
    debug_ = home / "debug";
    std::filesystem::create_directories(debug_);
    // Its own profile: several test processes share one session bus and single-instance ids.
    env_ = {{"HOME", (home / "home").string()},
            {"XDG_CONFIG_HOME", (home / "home/.config").string()},
            {"XDG_DATA_HOME", (home / "home/.local/share").string()},
            {"XDG_CACHE_HOME", (home / "home/.cache").string()},
            {"XDG_STATE_HOME", (home / "home/.local/state").string()},
            {"QUORIX_PROFILE", "e2e-" + std::to_string(::getpid())},
            {"GTK_A11Y", "none"},
            {"NO_AT_BRIDGE", "1"}};
    for (const auto& [k, v] : desktop.env()) env_[k] = v;
    defaults({"write", "server", "-string", serverUrl});
    defaults({"write", "debugDir", "-string", debug_.string()});
  }
  void defaults(std::vector<std::string> args) {
    args.insert(args.begin(), (programDir() / "quorix-defaults").string());
    Child c(args, env_, home_ / "defaults.log");
    waitFor([&] { return !c.running(); }, 10);
  }
  void setEnv(const std::string& key, const std::string& value) { env_[key] = value; }
  // The display the client runs on and the like; an empty value takes a variable away.
  void setEnv(const std::map<std::string, std::string>& values) {
    for (const auto& [k, v] : values) env_[k] = v;
  }
  void start() {
    if (!desktopEntry_.empty()) return launch();
    child_ = std::make_unique<Child>(std::vector<std::string>{(programDir() / "quorix").string()}, env_, home_ / "client.log");
  }
  // From now on start() launches the client as the desktop does, from its desktop entry.
  void launchFrom(const std::filesystem::path& entry) { desktopEntry_ = entry; }
  void stop() {
    child_.reset();
    if (launched_ > 0) {
      ::kill(launched_, SIGTERM);
      if (!waitFor([&] { return !alive(launched_); }, 5)) ::kill(launched_, SIGKILL);
      launched_ = -1;
    }
  }
  bool running() { return (child_ && child_->running()) || alive(launched_); }
  pid_t pid() const { return child_ ? child_->pid() : launched_; }
  const std::map<std::string, std::string>& env() const { return env_; }
  // A preference as the companion command prints it; empty when absent.
  std::string preference(const std::string& key) {
    auto r = runProcess({(programDir() / "quorix-defaults").string(), "read", key}, env_);
    return r.exitCode == 0 ? r.out.substr(0, r.out.find('\n')) : "";
  }
  // Real key presses to the client's main window, through the X server.
  void press(const std::string& keys) {
    std::string window = mainWindow();
    if (window.empty()) return;
    runProcess({"/usr/bin/xdotool", "windowactivate", "--sync", window});
    runProcess({"/usr/bin/xdotool", "key", "--clearmodifiers", keys});
  }
  // Real key presses to whichever window has the keyboard now.
  static void pressHere(const std::string& keys) { runProcess({"/usr/bin/xdotool", "key", "--clearmodifiers", keys}); }
  // The X id of the client's window on screen with exactly this title, else empty. (xdotool's
  // own --name pattern is no good for Cyrillic under the C locale: the titles are compared here.)
  std::string windowTitled(const std::string& title) {
    std::istringstream ids(
        runProcess({"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid()), "--name", "."}).out);
    for (std::string id; std::getline(ids, id);)
      if (runProcess({"/usr/bin/xdotool", "getwindowname", id}).out == title + "\n") return id;
    return "";
  }
  // The main window's X id while it is on screen, else empty. The popup has the same title and
  // is narrower than the main window can ever be.
  std::string mainWindow() {
    auto found = runProcess({"/usr/bin/xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid()),
                             "--name", "^Quorix$"});
    std::string best;
    long bestArea = 0;
    std::istringstream lines(found.out);
    for (std::string id; std::getline(lines, id);) {
      auto info = runProcess({"/usr/bin/xwininfo", "-id", id}).out;
      std::smatch w, h;
      static const std::regex width("Width: ([0-9]+)"), height("Height: ([0-9]+)");
      if (!std::regex_search(info, w, width) || !std::regex_search(info, h, height)) continue;
      long area = std::stol(w[1]) * std::stol(h[1]);
      if (std::stol(w[1]) >= 900 && area > bestArea) bestArea = area, best = id;
    }
    return best;
  }
  // The process that owns the window with the keyboard.
  static pid_t activePid() {
    auto out = runProcess({"/usr/bin/xdotool", "getactivewindow", "getwindowpid"}).out;
    return out.empty() ? -1 : static_cast<pid_t>(std::atol(out.c_str()));
  }
  // A second start with the same profile: it hands over to the running client and ends.
  bool launchAgain() {
    Child again({(buildDir() / "quorix").string()}, env_, home_ / "client-again.log");
    return waitFor([&] { return !again.running(); }, 20);
  }
  // Ends when the client has ended by itself.
  bool waitForExit(double seconds = 10) { return waitFor([&] { return child_ && !child_->running(); }, seconds); }
  struct Geometry {
    long x, y, w, h;
  };
  // Where the window's own area is on the screen (inside the window manager's frame).
  static std::optional<Geometry> geometry(const std::string& window) {
    auto info = runProcess({"/usr/bin/xwininfo", "-id", window}).out;
    auto value = [&](const std::string& name) -> std::optional<long> {
      auto at = info.find(name + ":");
      if (at == std::string::npos) return std::nullopt;
      return std::atol(info.c_str() + at + name.size() + 1);
    };
    auto x = value("Absolute upper-left X"), y = value("Absolute upper-left Y"), w = value("Width"), h = value("Height");
    if (!x || !y || !w || !h) return std::nullopt;
    return Geometry{*x, *y, *w, *h};
  }
  // The texts on screen ("texts" of the harness): the main window's, then the popup's.
  struct Texts {
    std::vector<std::pair<std::pair<int, int>, std::string>> window, popup;
    bool has(const std::string& text) const { return find(window, text) != nullptr; }
    bool popupHas(const std::string& text) const { return find(popup, text) != nullptr; }
    bool popupHasPart(const std::string& part) const {
      for (const auto& entry : popup)
        if (entry.second.find(part) != std::string::npos) return true;
      return false;
    }
    static const std::pair<std::pair<int, int>, std::string>* find(
        const std::vector<std::pair<std::pair<int, int>, std::string>>& list, const std::string& text) {
      for (const auto& entry : list)
        if (entry.second == text) return &entry;
      return nullptr;
    }
  };
  std::optional<Texts> texts() {
    auto out = ask("texts");
    if (!out) return std::nullopt;
    Texts t;
    auto* list = &t.window;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
      if (line == "popup:") {
        list = &t.popup;
        continue;
      }
      int x = 0, y = 0, used = 0;
      if (std::sscanf(line.c_str(), "%d,%d %n", &x, &y, &used) >= 2 && used > 0) list->push_back({{x, y}, line.substr(used)});
    }
    return t;
  }
  // A click on a text of the main window, at its place on the screen, as the operator's mouse.
  bool click(const std::string& text) {
    auto t = texts();
    const auto* entry = t ? Texts::find(t->window, text) : nullptr;
    auto window = mainWindow();
    auto g = window.empty() ? std::nullopt : geometry(window);
    if (!entry || !g) return false;
    runProcess({"/usr/bin/xdotool", "windowactivate", "--sync", window});
    // The pointer arrives first, as a hand would bring it; then the press.
    runProcess({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(g->x + entry->first.first),
                std::to_string(g->y + entry->first.second)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    runProcess({"/usr/bin/xdotool", "click", "1"});
    return true;
  }
  // An application action, activated over the session bus as a menu item does.
  void activateAction(const std::string& name) {
    runProcess({"/usr/bin/gdbus", "call", "--session", "--dest", applicationId(), "--object-path", objectPath(),
                "--method", "org.gtk.Actions.Activate", name, "[]", "{}"},
               env_);
  }
  std::string applicationId() const;
  std::string objectPath() const {
    std::string path = "/" + applicationId();
    for (auto& c : path)
      if (c == '.') c = '/';
    for (auto& c : path)
      if (c == '-') c = '_';
    return path;
  }

  // Commands for the next tick of the harness; waits until it has taken them.
  bool send(const std::string& commands) {
    auto cmd = debug_ / "cmd.txt";
    files::writeAtomic(cmd, commands, 0644);
    return waitFor([&] { return !std::filesystem::exists(cmd); }, 10);
  }
  std::optional<std::string> file(const std::string& name) { return files::read(debug_ / name); }
  void remove(const std::string& name) { std::filesystem::remove(debug_ / name); }
  // A command whose answer lands in js.txt.
  std::optional<std::string> ask(const std::string& command, double seconds = 10) {
    remove("js.txt");
    if (!send(command + "\n")) return std::nullopt;
    std::optional<std::string> out;
    waitFor([&] { return (out = file("js.txt")).has_value(); }, seconds);
    return out;
  }
  // Asks until the answer satisfies `ok` (screens change in their own time).
  std::optional<std::string> askUntil(const std::string& command, const std::function<bool(const std::string&)>& ok,
                                      double seconds = 30) {
    std::optional<std::string> last;
    waitFor(
        [&] {
          last = ask(command, 3);
          return last && ok(*last);
        },
        seconds);
    return last;
  }
  const std::filesystem::path& debugDir() const { return debug_; }
  const std::filesystem::path& home() const { return home_; }
  std::filesystem::path dataDir() const { return home_ / "home/.local/share" / ("Quorix-" + env_.at("QUORIX_PROFILE")); }

 private:
  // `gio launch` starts the program and leaves; the client is then found as the owner of its
  // application id on the session bus.
  void launch() {
    Child launcher({"/usr/bin/gio", "launch", desktopEntry_.string()}, env_, home_ / "launch.log");
    waitFor([&] { return !launcher.running(); }, 10);
    waitFor([&] {
      auto r = runProcess({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                           "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                           applicationId()},
                          env_);
      static const std::regex number("uint32 ([0-9]+)");
      std::smatch m;
      if (r.exitCode != 0 || !std::regex_search(r.out, m, number)) return false;
      launched_ = std::stoi(m[1]);
      return true;
    });
  }
  // Running and not a zombie (a launched client is not this process's child).
  static bool alive(pid_t pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0) return false;
    auto stat = files::read("/proc/" + std::to_string(pid) + "/stat").value_or("");
    auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
  }

  std::filesystem::path home_, debug_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<Child> child_;
  std::filesystem::path desktopEntry_;
  pid_t launched_ = -1;
};

}  // namespace e2e

#pragma once
// Real compositors of their own for a test: GNOME's (mutter, headless, with XWayland, as a GNOME
// Wayland session runs it) and a Wayland-only one (weston, headless). Neither is optional: the
// installer installs both, so one that does not start fails the test with its log.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/Client.h"

namespace e2e {

class Compositor {
 public:
  static constexpr int kWidth = 1600, kHeight = 1000;

  // mutter on the test's session bus; its XWayland is up when this returns.
  static std::unique_ptr<Compositor> mutter(const std::filesystem::path& home, const Desktop& desktop) {
    std::unique_ptr<Compositor> c(new Compositor(home));
    if (!std::filesystem::exists("/usr/bin/mutter")) return failed(std::move(c), "/usr/bin/mutter is missing: scripts/install-deps.sh installs mutter");
    const auto envFile = c->run_ / "session.env";
    // The program mutter starts sees the session's variables; it lasts as long as mutter.
    const std::string keep = "env > \"$0.part\" && mv \"$0.part\" \"$0\"; while kill -0 $PPID 2>/dev/null; do sleep 1; done";
    auto env = c->baseEnv();
    for (const auto& [k, v] : desktop.env()) env[k] = v;
    c->process_ = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/mutter", "--headless", "--wayland", "--sm-disable", "--virtual-monitor",
                                 std::to_string(kWidth) + "x" + std::to_string(kHeight), "--wayland-display=wayland-e2e",
                                 "--", "/bin/sh", "-c", keep, envFile.string()},
        env, c->log_);
    if (!waitFor([&] { return std::filesystem::exists(envFile); }, 40)) return failed(std::move(c), "mutter did not start");
    std::istringstream lines(files::read(envFile).value_or(""));
    for (std::string line; std::getline(lines, line);)
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        if (line.rfind(std::string(name) + "=", 0) == 0) c->env_[name] = line.substr(std::string(name).size() + 1);
    if (c->env_["DISPLAY"].empty() || c->env_["WAYLAND_DISPLAY"].empty())
      return failed(std::move(c), "mutter gave no X11 and Wayland display");
    return c;
  }

  // weston without X: only Wayland clients run on it.
  static std::unique_ptr<Compositor> weston(const std::filesystem::path& home) {
    std::unique_ptr<Compositor> c(new Compositor(home));
    if (!std::filesystem::exists("/usr/bin/weston")) return failed(std::move(c), "/usr/bin/weston is missing: scripts/install-deps.sh installs weston");
    c->process_ = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/weston", "--backend=headless-backend.so", "--socket=wayland-e2e",
                                 "--width=" + std::to_string(kWidth), "--height=" + std::to_string(kHeight),
                                 "--idle-time=0"},
        c->baseEnv(), c->log_);
    if (!waitFor([&] { return files::read(c->log_).value_or("").find("weston-desktop-shell") != std::string::npos; }, 30))
      return failed(std::move(c), "weston did not start");
    c->env_["WAYLAND_DISPLAY"] = "wayland-e2e";
    return c;
  }

  // Empty when the compositor is up; else why not, with its log.
  const std::string& failure() const { return failure_; }
  // What a program started in this session finds; an empty value: the variable is not set.
  const std::map<std::string, std::string>& env() const { return env_; }
  // The X tools' view of it (mutter's XWayland).
  std::map<std::string, std::string> xEnv() const { return {{"DISPLAY", env_.at("DISPLAY")}, {"XAUTHORITY", env_.at("XAUTHORITY")}}; }

 private:
  explicit Compositor(const std::filesystem::path& home) : run_(home / "run"), log_(home / "compositor.log") {
    std::filesystem::create_directories(run_);
    ::chmod(run_.c_str(), 0700);
    env_ = {{"XDG_RUNTIME_DIR", run_.string()}, {"DISPLAY", ""}, {"XAUTHORITY", ""}, {"WAYLAND_DISPLAY", ""},
            {"GDK_BACKEND", ""}};
  }
  std::map<std::string, std::string> baseEnv() const {
    return {{"XDG_RUNTIME_DIR", run_.string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"GDK_BACKEND", ""}};
  }
  static std::unique_ptr<Compositor> failed(std::unique_ptr<Compositor> c, const std::string& why) {
    c->failure_ = why + "\n" + files::read(c->log_).value_or("");
    return c;
  }

  std::filesystem::path run_, log_;
  std::unique_ptr<Child> process_;
  std::map<std::string, std::string> env_;
  std::string failure_;
};

}  // namespace e2e

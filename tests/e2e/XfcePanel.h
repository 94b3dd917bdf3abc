#pragma once
// A real panel for the status icon: Xfce's xfce4-panel with only its notification area
// (systray, which hosts status notifier items too), on the test's session bus, with a
// configuration of its own in a throw-away folder and its own settings daemon (xfconfd).
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "e2e/Client.h"
#include "e2e/XScreen.h"
#include "e2e/XwdPicture.h"

namespace e2e {

class XfcePanel {
 public:
  // Its ground: a plain blue that is in none of the client's icons.
  static constexpr Rgb kGround{51, 102, 204};
  static constexpr int kHeight = 32;

  XfcePanel(const std::filesystem::path& home, const Desktop& desktop) : home_(home) {
    const auto config = home / "panel-config";
    const auto channel = config / "xfce4/xfconf/xfce-perchannel-xml";
    std::filesystem::create_directories(channel);
    std::filesystem::create_directories(home / "panel-home");
    std::ofstream(channel / "xfce4-panel.xml") << kConfig;
    env_ = desktop.env();
    env_["HOME"] = (home / "panel-home").string();
    env_["XDG_CONFIG_HOME"] = config.string();
    // Its own settings daemon, so that the panel reads this configuration and not one the bus
    // would start with the bus's environment.
    const std::string daemon = settingsDaemon();
    if (daemon.empty()) {
      failure_ = "no xfconfd (package xfconf)";
      return;
    }
    settings_ = std::make_unique<Child>(std::vector<std::string>{daemon}, env_, home / "xfconfd.log");
    if (!waitFor([&] { return owned("org.xfce.Xfconf"); }, 20)) {
      failure_ = "xfconfd did not come up: " + files::read(home / "xfconfd.log").value_or("");
      return;
    }
    panel_ = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/xfce4-panel"}, env_, home / "panel.log");
    // Up once its notification area watches for items and its window is on the screen.
    if (!waitFor([&] { return owned("org.kde.StatusNotifierWatcher") && window() != 0; }, 30))
      failure_ = "no panel: " + files::read(home / "panel.log").value_or("");
  }
  ~XfcePanel() {
    panel_.reset();
    settings_.reset();
  }
  XfcePanel(const XfcePanel&) = delete;
  XfcePanel& operator=(const XfcePanel&) = delete;

  // Empty when the panel is up; else what went wrong.
  const std::string& failure() const { return failure_; }
  const std::map<std::string, std::string>& env() const { return env_; }

  // The panel's window along the top of the screen (not its hidden helpers), or 0.
  unsigned long window() const {
    if (!panel_) return 0;
    for (auto id : screen_.windows(panel_->pid(), ".*")) {
      const Box box = screen_.geometry(id);
      if (box.height >= kHeight && box.width > 200) return id;
    }
    return 0;
  }
  // What the panel shows now, as the X server has it.
  std::optional<XwdPicture> picture() const {
    const unsigned long id = window();
    if (!id) return std::nullopt;
    auto dump = runProcess({"/usr/bin/xwd", "-silent", "-id", std::to_string(id)});
    if (dump.exitCode != 0) return std::nullopt;
    return XwdPicture::parse(dump.out);
  }

  // The pixels of `colour` on the panel, or only within `within` (screen coordinates): how
  // many, and the box around them (in screen coordinates).
  struct Found {
    int count = 0;
    Box box;
  };
  Found find(const XwdPicture& picture, const Rgb& colour, int tolerance, std::optional<Box> within = {}) const {
    const Box at = screen_.geometry(window());
    Found found;
    int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
    auto inside = [&](int x, int y) {
      return !within || (at.x + x >= within->x && at.x + x < within->x + within->width && at.y + y >= within->y &&
                         at.y + y < within->y + within->height);
    };
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (inside(x, y) && picture.at(x, y).near(colour, tolerance)) {
          ++found.count;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (found.count) found.box = {at.x + left, at.y + top, right - left + 1, bottom - top + 1};
    return found;
  }

 private:
  static constexpr const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="background-style" type="uint" value="1"/>
      <property name="background-rgba" type="array">
        <value type="double" value="0.2"/>
        <value type="double" value="0.4"/>
        <value type="double" value="0.8"/>
        <value type="double" value="1"/>
      </property>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

  // The daemon's program, as the bus would start it (its path differs between releases).
  static std::string settingsDaemon() {
    std::ifstream service("/usr/share/dbus-1/services/org.xfce.Xfconf.service");
    for (std::string line; std::getline(service, line);)
      if (line.rfind("Exec=", 0) == 0) return line.substr(5, line.find(' ') == std::string::npos ? std::string::npos
                                                                                                  : line.find(' ') - 5);
    return {};
  }
  bool owned(const std::string& name) const {
    auto reply = runProcess({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name},
                            env_);
    return reply.out.find("true") != std::string::npos;
  }

  std::filesystem::path home_;
  std::map<std::string, std::string> env_;
  XScreen screen_;
  std::unique_ptr<Child> settings_, panel_;
  std::string failure_;
};

}  // namespace e2e

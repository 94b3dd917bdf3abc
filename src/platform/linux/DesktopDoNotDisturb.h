#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/DoNotDisturb.h"

// The desktop's do-not-disturb, watched and never polled:
//  - the `Inhibited` property of org.freedesktop.Notifications (KDE Plasma and other services
//    that have it), and dunst's `paused` (interface org.dunstproject.cmd0), both on the
//    service's /org/freedesktop/Notifications object, read when the service appears and
//    followed through its PropertiesChanged signal; both are forgotten when it goes;
//  - GNOME's `show-banners` (schema org.gnome.desktop.notifications), followed through the
//    settings' change signal, where that schema is installed.
class DesktopDoNotDisturb : public DoNotDisturb {
 public:
  // `busAddress` empty means the session bus.
  explicit DesktopDoNotDisturb(std::string busAddress = {});
  ~DesktopDoNotDisturb() override;
  DesktopDoNotDisturb(const DesktopDoNotDisturb&) = delete;
  DesktopDoNotDisturb& operator=(const DesktopDoNotDisturb&) = delete;

  QuietSignals signals() const override;
  void watch(std::function<void()> changed) override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

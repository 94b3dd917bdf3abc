#pragma once
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DesktopLock.h"
#include "platform/core/GObjectPtr.h"

// The desktop's lock over D-Bus: ActiveChanged(true) of org.freedesktop.ScreenSaver and of
// org.gnome.ScreenSaver on the session bus; Lock of this process's logind session and
// logind's PrepareForSleep(true) (the machine is about to sleep) on the system bus; its
// PrepareForSleep(false) is the wake. Idle time from GNOME's org.gnome.Mutter.IdleMonitor, else
// the screen saver's GetSessionIdleTime (KDE and others).
class DBusDesktopLock : public DesktopLock {
 public:
  // The buses at these addresses instead of the session's and the system's (for tests).
  explicit DBusDesktopLock(const std::string& sessionAddress = "", const std::string& systemAddress = "");
  ~DBusDesktopLock() override;
  DBusDesktopLock(const DBusDesktopLock&) = delete;
  DBusDesktopLock& operator=(const DBusDesktopLock&) = delete;

  void watch(std::function<void(Cause)> locked) override;
  void idleSeconds(std::function<void(std::optional<double>)> done) override;
  sigc::connection watchWake(std::function<void()> woke) override;

 private:
  struct Watch;

  GObjectPtr<GDBusConnection> session_;
  std::shared_ptr<Watch> watch_;
  std::vector<guint> sessionSubscriptions_;
  GObjectPtr<GCancellable> cancel_;
};

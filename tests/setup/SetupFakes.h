#pragma once
// Stand-ins for the desktop in setup tests: a notification permission and a launch-at-login
// service whose answers the test sets, recording what was asked of them.
#include <optional>

#include "platform/core/Autostart.h"
#include "platform/core/MainLoop.h"
#include "platform/core/NotificationPermission.h"

class FakeNotifications : public NotificationPermission {
 public:
  NotificationStatus current = NotificationStatus::notDetermined;
  // What the operator answers a request; nothing: the request reports the status as it is.
  std::optional<bool> prompt;
  int checks = 0, requests = 0, settingsOpened = 0;

  void status(std::function<void(NotificationStatus)> done) override {
    ++checks;
    MainLoop::current().post([done = std::move(done), s = current] { done(s); });
  }
  void request(std::function<void(bool)> done) override {
    ++requests;
    bool granted = prompt.value_or(allowed(current));
    if (prompt) current = *prompt ? NotificationStatus::authorized : NotificationStatus::denied;
    MainLoop::current().post([done = std::move(done), granted] { done(granted); });
  }
  void openSettings() override { ++settingsOpened; }
};

class FakeAutostart : public Autostart {
 public:
  bool on = false;
  bool fails = false;
  int settingsOpened = 0;

  bool enabled() override { return on; }
  bool enable() override {
    if (fails) return false;
    on = true;
    return true;
  }
  bool disable() override {
    if (fails) return false;
    on = false;
    return true;
  }
  void openSettings() override { ++settingsOpened; }
};

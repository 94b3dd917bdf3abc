#pragma once
// Stands in for the desktop's notification permission: the test sets its answers; it counts
// what was asked of it and answers on the main loop.
#include <functional>
#include <optional>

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

#pragma once
#include <functional>
#include <memory>

// Whether system notifications of this client reach the operator, in the terms the setup
// reasons in. Allowed means authorized or provisional. `noService`: nothing on the desktop
// shows notifications at all, so there is nothing to allow.
enum class NotificationStatus { notDetermined, denied, authorized, provisional, ephemeral, noService };

inline bool allowed(NotificationStatus status) {
  return status == NotificationStatus::authorized || status == NotificationStatus::provisional;
}

// Every answer arrives as a task on MainLoop::current(), never inside the call.
class NotificationPermission {
 public:
  virtual ~NotificationPermission() = default;
  virtual void status(std::function<void(NotificationStatus)> done) = 0;
  // Asks for permission; `granted` is whether notifications are allowed afterwards.
  virtual void request(std::function<void(bool granted)> done) = 0;
  // The desktop's notification settings, when it has them.
  virtual void openSettings() = 0;
};

#pragma once
#include <string>

#include "platform/core/NotificationPermission.h"

// The Linux desktop's answer, for the application id the client runs under:
//  - denied when the desktop's switch for this application is off. GNOME (and Phosh, Budgie)
//    keep it in the relocatable GSettings schema org.gnome.desktop.notifications.application
//    at /org/gnome/desktop/notifications/application/<id>/, key `enable`, where <id> is the
//    application id in lower case, every character but a-z, 0-9 and "-" turned into "-", and
//    runs of "-" made one (GNOME Shell's rule). Without that schema there is no switch.
//  - otherwise authorized when a notification service answers GetServerInformation of
//    org.freedesktop.Notifications on the session bus (an installed one may be started by the
//    bus to answer), and `noService` when none does (a bare window manager, say).
// There is no prompt on Linux: `request` reports the status as it is. The desktop's global
// "do not disturb" is not a refusal and is not looked at.
class DesktopNotificationPermission : public NotificationPermission {
 public:
  // `busAddress` empty means the session bus.
  explicit DesktopNotificationPermission(std::string applicationId, std::string busAddress = {});

  void status(std::function<void(NotificationStatus)> done) override;
  void request(std::function<void(bool granted)> done) override;
  void openSettings() override;

  // The GSettings path of the application's switch.
  static std::string settingsPath(const std::string& applicationId);
  // The switch: false when it is off, true when on or when the desktop has none.
  static bool switchOn(const std::string& applicationId);

 private:
  std::string applicationId_;
  std::string busAddress_;
};

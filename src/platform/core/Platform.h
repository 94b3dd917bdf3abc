#pragma once
#include <functional>
#include <memory>

class Autostart;
class Biometrics;
class DesktopLock;
class DoNotDisturb;
class FileManager;
class LauncherBadge;
class NotificationPermission;
class ScreenReaderPresence;
class Notifier;
class StatusIcon;
class UrlLauncher;

// The system facilities the client uses, built once in main() and passed down; tests build
// one of fakes. Any member may be null where the caller has no use for it.
struct Platform {
  std::shared_ptr<UrlLauncher> urls;                     // the default browser and mail program
  std::shared_ptr<FileManager> files;                    // shows a file selected
  std::shared_ptr<Biometrics> fingerprint;               // the fingerprint reader
  std::shared_ptr<Notifier> notifier;                    // system notifications
  std::shared_ptr<LauncherBadge> badge;                  // the count on the launcher icon
  std::shared_ptr<NotificationPermission> notifications; // whether notifications are allowed
  std::shared_ptr<DoNotDisturb> quiet;                   // the desktop's do-not-disturb
  std::shared_ptr<Autostart> autostart;                  // launch at login
  std::shared_ptr<DesktopLock> desktopLock;              // the screen saver and the session's lock
  std::shared_ptr<StatusIcon> statusIcon;                // the icon in the panel's status area
  std::shared_ptr<ScreenReaderPresence> reader;          // when a screen reader listens
  std::function<void()> beep;                            // the system alert sound
  std::function<void()> startupOver;                     // once the cabinet is up: lets go of what only the start needed
};

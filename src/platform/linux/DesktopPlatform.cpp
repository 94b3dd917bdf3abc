#include "platform/linux/DesktopPlatform.h"

#include <gdkmm/display.h>

#include "BuildConfig.h"
#include "platform/core/Autostart.h"
#include "platform/linux/DBusFileManager.h"
#include "platform/linux/DesktopNotificationPermission.h"
#include "platform/linux/DesktopSettingsLauncher.h"
#include "platform/linux/FprintdBiometrics.h"
#include "platform/linux/GioNotifier.h"
#include "platform/linux/GioUrlLauncher.h"
#include "platform/linux/UnityLauncherBadge.h"

namespace desktop {

Platform makePlatform(Glib::RefPtr<Gio::Application> app, const std::string& applicationId,
                      const std::optional<std::string>& profile) {
  Platform platform;
  platform.urls = std::make_shared<GioUrlLauncher>();
  platform.files = std::make_shared<DBusFileManager>(platform.urls);
  platform.fingerprint = std::make_shared<FprintdBiometrics>();
  platform.notifier = std::make_shared<GioNotifier>(std::move(app));
  platform.badge = std::make_shared<UnityLauncherBadge>(applicationId);
  platform.notifications = std::make_shared<DesktopNotificationPermission>(applicationId);
  platform.autostart = std::make_shared<XdgAutostart>(
      XdgAutostart::forThisProgram(applicationId, buildconfig::kBundleId, profile, [] {
        desktopsettings::launchFirst(desktopsettings::autostartSettings(desktopsettings::currentDesktop()));
      }));
  platform.beep = [] {
    if (auto display = Gdk::Display::get_default()) display->beep();
  };
  return platform;
}

}  // namespace desktop

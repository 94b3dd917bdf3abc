/*
 * Builds the set of Linux services the client uses and prepares the icons they show.
 * `makePlatform` completes the identity first, since the icon, notifier, badge and permission
 * objects all take its desktop entry. The status icon, the screen reader check and the D-Bus
 * notifier are made only when there is an application. The icon helpers write PNG files under the
 * user's cache directory, so that other processes can find them by name or path.
 */
#include "platform/linux/DesktopPlatform.h"

#include <gdkmm/display.h>
#include <gtkmm/icontheme.h>

#include "BuildConfig.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/core/GObjectPtr.h"
#include "platform/linux/AtspiReaderPresence.h"
#include "platform/linux/DBusDesktopLock.h"
#include "platform/linux/DBusFileManager.h"
#include "platform/linux/DesktopDoNotDisturb.h"
#include "platform/linux/DesktopNotificationPermission.h"
#include "platform/linux/DesktopSettingsLauncher.h"
#include "platform/linux/FdoNotifier.h"
#include "platform/linux/FprintdBiometrics.h"
#include "platform/linux/GioNotifier.h"
#include "platform/linux/GioUrlLauncher.h"
#include "platform/linux/ProcessHeap.h"
#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/UnityLauncherBadge.h"
#include "platform/linux/WindowActivation.h"

namespace desktop {

// Gives a theme icon name when the theme has one, else the path of a cached PNG, else an empty
// string when there is no image or it can't be written.
std::string notificationIcon(const Identity& identity) {
  if (auto display = Gdk::Display::get_default())
    if (auto theme = Gtk::IconTheme::get_for_display(display); theme && theme->has_icon(identity.desktopEntry))
      return identity.desktopEntry;
  const std::string png = identity.iconPng ? identity.iconPng() : std::string();
  if (png.empty()) return {};
  GCharPtr dir(g_build_filename(g_get_user_cache_dir(), "quorix", nullptr));
  GCharPtr path(g_build_filename(dir.get(), (identity.desktopEntry + ".png").c_str(), nullptr));
  gchar* old = nullptr;
  gsize length = 0;
  // A file that can't be read leaves `old` null, and the `&&` stops before a string is made from
  // it. An equal file is left alone, so repeated calls don't rewrite it.
  bool same = g_file_get_contents(path.get(), &old, &length, nullptr) && std::string(old, length) == png;
  g_free(old);
  // The directory must exist before the file is written; 0700 keeps newly made directories to this
  // user.
  if (!same && (g_mkdir_with_parents(dir.get(), 0700) != 0 ||
                !g_file_set_contents(path.get(), png.data(), static_cast<gssize>(png.size()), nullptr)))
    return {};
  return path.get();
}

// Offers the icon in two ways, as names within a theme directory and as pixmaps, so the look still
// has pixmaps when the directory can't be written.
StatusNotifierItem::Look statusIconLook(const Identity& identity) {
  StatusNotifierItem::Look look;
  look.iconName = identity.desktopEntry;
  look.attentionName = identity.desktopEntry + "-attention";
  // Without a source of images the names stand alone, to be found in an installed theme.
  if (!identity.statusIconPng) return look;
  std::vector<statusicon::SizedPng> files;
  for (int size : statusicon::kSizes) {
    statusicon::SizedPng file{size, identity.statusIconPng(size, false), identity.statusIconPng(size, true)};
    // A size whose PNG can't be decoded is left out of the pixmaps, though its bytes still go to
    // the theme writer.
    if (auto pixmap = statusicon::fromPng(file.icon)) look.icon.push_back(*pixmap);
    if (auto pixmap = statusicon::fromPng(file.attention)) look.attention.push_back(*pixmap);
    files.push_back(std::move(file));
  }
  GCharPtr dir(g_build_filename(g_get_user_cache_dir(), "quorix", "icons", nullptr));
  // The path is set only after the files were written, so it does not point to a theme that
  // failed.
  if (statusicon::writeIconTheme(dir.get(), identity.desktopEntry, files)) look.themePath = dir.get();
  return look;
}

Platform makePlatform(Glib::RefPtr<Gio::Application> app, const std::string& applicationId,
                      const std::optional<std::string>& profile, const Identity& given) {
  // A copy, because the caller's identity is const and an empty entry is filled in with the bundle
  // id.
  Identity identity = given;
  if (identity.desktopEntry.empty()) identity.desktopEntry = buildconfig::kBundleId;
  Platform platform;
  platform.urls = std::make_shared<GioUrlLauncher>();
  // Shares the launcher made just above, which opens the folder when no file manager answers;
  // `urls` must therefore be set first.
  platform.files = std::make_shared<DBusFileManager>(platform.urls);
  platform.fingerprint = std::make_shared<FprintdBiometrics>();
  // Only the running application shows an icon; tests without one stay off the panel. The
  // icon is the installed entry's, whatever the profile.
  if (app)
    platform.statusIcon = std::make_shared<StatusNotifierItem>(identity.desktopEntry, std::string(),
                                                               statusIconLook(identity), desktop::adoptActivationToken);
  if (app) platform.reader = std::make_shared<AtspiReaderPresence>();
  // `app` is moved into the inner notifier here, so the tests of `app` for the status icon and the
  // reader must stay above. The icon callback holds its own copy of the identity, as the local one
  // ends with this function.
  if (app)
    platform.notifier = std::make_shared<FdoNotifier>(
        FdoNotifier::Identity{"Quorix", identity.desktopEntry, [identity] { return notificationIcon(identity); },
                              desktop::adoptActivationToken},
        std::make_shared<GioNotifier>(std::move(app)));
  else
    platform.notifier = std::make_shared<GioNotifier>(nullptr);
  // Docks find the count by the installed entry, whatever the profile.
  platform.badge = std::make_shared<UnityLauncherBadge>(identity.desktopEntry);
  // The desktop keeps its per-application switch under the entry the notifications name.
  platform.notifications = std::make_shared<DesktopNotificationPermission>(identity.desktopEntry);
  platform.quiet = std::make_shared<DesktopDoNotDisturb>();
  // Takes the running application id and the profile as well as the bundle id, unlike the services
  // above that use only the desktop entry.
  platform.autostart = std::make_shared<XdgAutostart>(
      XdgAutostart::forThisProgram(applicationId, buildconfig::kBundleId, profile, [] {
        desktopsettings::launchFirst(desktopsettings::autostartSettings(desktopsettings::currentDesktop()));
      }));
  platform.desktopLock = std::make_shared<DBusDesktopLock>();
  platform.startupOver = [] { giveBackStartupCode(); };
  // The display is looked up at each beep, so having none makes it silent instead of failing.
  platform.beep = [] {
    if (auto display = Gdk::Display::get_default()) display->beep();
  };
  return platform;
}

}  // namespace desktop

/*
 * Finds and opens the desktop's own settings page for notifications or for autostart. Both lists
 * are built the same way: the running desktop's programs come first and the other desktops' follow
 * as fallbacks. The launcher then walks such a list and stops at the first program that starts, so
 * the order of a list is its preference.
 */
#include "platform/core/DesktopSettings.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/GObjectPtr.h"

namespace desktopsettings {

namespace {

enum class Desktop { gnome, kde, xfce };

// Case-insensitive: XDG_CURRENT_DESKTOP is a colon-separated list such as "ubuntu:GNOME".
bool names(const std::string& list, const std::string& desktop) {
  // Only the list is folded, so `desktop` must be given in lower case.
  std::string lower = list;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t start = 0;
  // Whole pieces are compared, never substrings. "ubuntu:gnome" is 12 long: the pieces start at 0
  // and 7, then start becomes 13 and the loop ends.
  while (start <= lower.size()) {
    size_t colon = lower.find(':', start);
    if (colon == std::string::npos) colon = lower.size();
    if (lower.compare(start, colon - start, desktop) == 0) return true;
    start = colon + 1;
  }
  return false;
}

// KDE wins over Xfce if both are named, and an empty or unknown value falls back to GNOME. The
// partition is stable, so "KDE" gives kde, gnome, xfce.
std::vector<Desktop> order(const std::string& currentDesktop) {
  std::vector<Desktop> all{Desktop::gnome, Desktop::kde, Desktop::xfce};
  auto first = names(currentDesktop, "kde") ? Desktop::kde : names(currentDesktop, "xfce") ? Desktop::xfce : Desktop::gnome;
  std::stable_partition(all.begin(), all.end(), [first](Desktop d) { return d == first; });
  return all;
}

// The two entries without a desktop id make launchFirst go straight to their commands.
std::vector<Program> kdeModule(const std::string& module) {
  return {{module + ".desktop", {"systemsettings", module}},
          {"", {"kcmshell6", module}},
          {"", {"kcmshell5", module}}};
}

// The caller owns the returned reference; null when no installed application has that id.
GAppInfo* installedApp(const std::string& desktopId) {
  GAppInfo* found = nullptr;
  GList* apps = g_app_info_get_all();
  for (GList* l = apps; l; l = l->next) {
    const char* id = g_app_info_get_id(G_APP_INFO(l->data));
    // Takes a reference of its own, because freeing the list below drops the list's references.
    if (!found && id && desktopId == id) found = G_APP_INFO(g_object_ref(l->data));
  }
  g_list_free_full(apps, g_object_unref);
  return found;
}

// Null when the program is not on the PATH, which lets launchFirst move on without trying to start
// it. The caller owns the result.
GAppInfo* commandApp(const std::vector<std::string>& command) {
  if (command.empty()) return nullptr;
  GCharPtr path(g_find_program_in_path(command[0].c_str()));
  if (!path) return nullptr;
  // GIO splits this line into arguments itself; no shell ever sees it.
  std::string line;
  for (size_t i = 0; i < command.size(); ++i) {
    // Quoting keeps an argument with spaces in one piece when the line is split again.
    GCharPtr quoted(g_shell_quote(i == 0 ? path.get() : command[i].c_str()));
    if (i) line += ' ';
    line += quoted.get();
  }
  return g_app_info_create_from_commandline(line.c_str(), nullptr, G_APP_INFO_CREATE_NONE, nullptr);
}

}  // namespace

std::vector<Program> notificationSettings(const std::string& currentDesktop) {
  std::vector<Program> out;
  for (Desktop d : order(currentDesktop)) {
    std::vector<Program> some;
    switch (d) {
      case Desktop::gnome:
        some = {{"gnome-notifications-panel.desktop", {"gnome-control-center", "notifications"}}};
        break;
      case Desktop::kde:
        some = kdeModule("kcm_notifications");
        break;
      case Desktop::xfce:
        some = {{"xfce4-notifyd-config.desktop", {"xfce4-notifyd-config"}}};
        break;
    }
    out.insert(out.end(), some.begin(), some.end());
  }
  return out;
}

std::vector<Program> autostartSettings(const std::string& currentDesktop) {
  std::vector<Program> out;
  for (Desktop d : order(currentDesktop)) {
    std::vector<Program> some;
    switch (d) {
      case Desktop::gnome:
        some = {{"gnome-session-properties.desktop", {"gnome-session-properties"}},
                {"org.gnome.tweaks.desktop", {"gnome-tweaks"}}};
        break;
      case Desktop::kde:
        some = kdeModule("kcm_autostart");
        break;
      case Desktop::xfce:
        some = {{"xfce-session-settings.desktop", {"xfce4-session-settings"}}};
        break;
    }
    out.insert(out.end(), some.begin(), some.end());
  }
  return out;
}

// True means a program was started, not that its page appeared. A failed launch moves on to the
// next entry; the same entry's command is tried only when its desktop id is empty or not
// installed.
bool launchFirst(const std::vector<Program>& programs) {
  for (const Program& program : programs) {
    auto app = adoptGObject(program.desktopId.empty() ? nullptr : installedApp(program.desktopId));
    if (!app) app = adoptGObject(commandApp(program.command));
    if (!app) continue;
    GError* error = nullptr;
    bool started = g_app_info_launch(app.get(), nullptr, nullptr, &error);
    // Clears the error on each round, since GLib expects a null error pointer at the next launch.
    g_clear_error(&error);
    if (started) return true;
  }
  return false;
}

std::string currentDesktop() {
  const char* value = std::getenv("XDG_CURRENT_DESKTOP");
  return value ? value : "";
}

}  // namespace desktopsettings

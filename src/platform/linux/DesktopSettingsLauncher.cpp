/*
 * Finds and starts the first usable program of a list. Each entry is looked up by its desktop id,
 * then by its command on the PATH, and one that is missing or fails to start gives way to the
 * next.
 */
#include "platform/linux/DesktopSettingsLauncher.h"

#include <gio/gio.h>

#include "platform/core/GObjectPtr.h"

namespace desktopsettings {

namespace {

GObjectPtr<GAppInfo> installedApp(const std::string& desktopId) {
  GObjectPtr<GAppInfo> found;
  GOwned<GList, g_list_free> apps(g_app_info_get_all());
  // The loop runs to the end even after a match: g_list_free releases only the list's cells, so
  // each application must be adopted here to be released.
  for (GList* l = apps.get(); l; l = l->next) {
    auto app = adoptGObject(G_APP_INFO(l->data));  // the list's reference
    const char* id = g_app_info_get_id(app.get());
    // An application may have no id, hence the null check.
    if (!found && id && desktopId == id) found = std::move(app);
  }
  return found;
}

GObjectPtr<GAppInfo> commandApp(const std::vector<std::string>& command) {
  if (command.empty()) return nullptr;
  GCharPtr path(g_find_program_in_path(command[0].c_str()));
  if (!path) return nullptr;
  // GIO splits this line into arguments itself; no shell ever sees it.
  std::string line;
  for (size_t i = 0; i < command.size(); ++i) {
    // Quoting keeps each argument whole when the line is split again: {"tool", "a b"} becomes
    // '/usr/bin/tool' 'a b'.
    GCharPtr quoted(g_shell_quote(i == 0 ? path.get() : command[i].c_str()));
    if (i) line += ' ';
    line += quoted.get();
  }
  return adoptGObject(g_app_info_create_from_commandline(line.c_str(), nullptr, G_APP_INFO_CREATE_NONE, nullptr));
}

}  // namespace

bool launchFirst(const std::vector<Program>& programs) {
  for (const Program& program : programs) {
    auto app = program.desktopId.empty() ? nullptr : installedApp(program.desktopId);
    // The command is tried only when the desktop id finds nothing. If an installed application
    // fails to launch, the loop goes on to the next program, not to this one's command.
    if (!app) app = commandApp(program.command);
    if (app && g_app_info_launch(app.get(), nullptr, nullptr, nullptr)) return true;
  }
  return false;
}

}  // namespace desktopsettings

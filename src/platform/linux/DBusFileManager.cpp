/*
 * Asks the session's file manager to show a file, and opens the file's folder through the launcher
 * when there is no bus or the call fails.
 */
#include "platform/linux/DBusFileManager.h"

#include <gio/gio.h>

#include <string>

#include "platform/core/GObjectPtr.h"
#include "platform/linux/BusCall.h"

namespace {

// GIO does the escaping, so a space in a name becomes %20. A null URI becomes an empty string.
std::string fileUri(const std::filesystem::path& path) {
  auto file = adoptGObject(g_file_new_for_path(path.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  return uri ? uri.get() : "";
}

// What the bus call carries to its answer: the folder to open when nobody showed the file.
struct Fallback {
  std::shared_ptr<UrlLauncher> folders;
  std::string folderUri;
  void open() const {
    if (folders) folders->open(folderUri);
  }
};

}  // namespace

void DBusFileManager::showItem(const std::filesystem::path& file) {
  // Built before the call, since it moves into the reply and must outlive this method.
  Fallback fallback{folders_, fileUri(file.parent_path())};
  auto bus = adoptGObject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return fallback.open();
  const std::string item = fileUri(file);
  // The null ends the array for `^as`, which copies the strings into the variant, so these locals
  // need not last until the answer.
  const char* items[] = {item.c_str(), nullptr};
  auto shown = dbus::reply([fallback = std::move(fallback)](GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
    dbus::failed(error, "org.freedesktop.FileManager1", "ShowItems");
    if (!reply) fallback.open();
  });
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, shown.callback, shown.data);
}

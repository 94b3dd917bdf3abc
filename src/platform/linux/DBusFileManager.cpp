#include "platform/linux/DBusFileManager.h"

#include <gio/gio.h>

#include <mutex>
#include <string>

#include "platform/core/UrlLauncher.h"

namespace {

std::mutex gMutex;
std::shared_ptr<FileManager> gManager;

std::string fileUri(const std::filesystem::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  std::string out = uri ? uri : "";
  g_free(uri);
  g_object_unref(file);
  return out;
}

void shown(GObject* source, GAsyncResult* result, gpointer data) {
  auto* folderUri = static_cast<std::string*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    g_variant_unref(reply);
  } else {
    g_clear_error(&error);
    UrlLauncher::current().open(*folderUri);
  }
  delete folderUri;
}

}  // namespace

void DBusFileManager::showItem(const std::filesystem::path& file) {
  const std::string folder = fileUri(file.parent_path());
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) {
    UrlLauncher::current().open(folder);
    return;
  }
  const std::string item = fileUri(file);
  const char* items[] = {item.c_str(), nullptr};
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                         shown, new std::string(folder));
  g_object_unref(bus);
}

FileManager& FileManager::current() {
  std::lock_guard lock(gMutex);
  if (!gManager) gManager = std::make_shared<DBusFileManager>();
  return *gManager;
}

void FileManager::install(std::shared_ptr<FileManager> manager) {
  std::lock_guard lock(gMutex);
  gManager = std::move(manager);
}

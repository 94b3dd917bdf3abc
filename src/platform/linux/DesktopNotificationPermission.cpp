/*
 * Works out whether this application may show notifications. The desktop's own switch is read
 * first, synchronously, and an off switch settles the matter without touching the bus. Otherwise a
 * proxy is made and the service is asked for its information, where success alone counts as
 * permission. Each outcome is posted to the main loop, and `request` is built on the same path.
 */
#include "platform/linux/DesktopNotificationPermission.h"

#include <gio/gio.h>

#include <memory>

#include "org.freedesktop.Notifications.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/MainLoop.h"
#include "platform/linux/BusCall.h"
#include "platform/linux/DesktopSettingsLauncher.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kSchema = "org.gnome.desktop.notifications.application";
// Ends in a slash, so the id and one closing slash complete a valid settings path.
constexpr const char* kPrefix = "/org/gnome/desktop/notifications/application/";
// Long enough for the bus to start an installed service, short beside the setup's poll.
constexpr int kCallTimeoutMs = 5000;

using Done = std::function<void(NotificationStatus)>;

// Posting gives the immediate outcomes, such as a switch that is off, the same route as those that
// wait for the bus.
void answer(Done done, NotificationStatus status) {
  MainLoop::current().post([done = std::move(done), status] { done(status); });
}

// Works byte by byte, so a character of several UTF-8 bytes becomes one dash. Only an empty id
// gives an empty result, since the first byte is kept or turned into a dash.
std::string canonicalId(const std::string& applicationId) {
  std::string out;
  for (char c : applicationId) {
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '-';
    char next = kept ? lower : '-';
    // Joins dashes as they are written: "Org.Example..App_1" becomes "org-example-app-1", the
    // second dot being skipped because the output already ends in a dash.
    if (next == '-' && !out.empty() && out.back() == '-') continue;
    out += next;
  }
  return out;
}

constexpr const char* kService = "org.freedesktop.Notifications";

// Whether a service answers: it may be started by the question itself.
void askService(GObjectPtr<QuorixBusNotifications> service, Done done) {
  if (!service) return answer(std::move(done), NotificationStatus::noService);
  auto answered = dbus::reply([done = std::move(done)](GObject* source, GAsyncResult* result) mutable {
    GError* error = nullptr;
    // The four texts of the answer are not wanted, so null is passed for each; only whether the
    // call succeeded matters.
    const bool ok = quorix_bus_notifications_call_get_server_information_finish(
        QUORIX_BUS_NOTIFICATIONS(source), nullptr, nullptr, nullptr, nullptr, result, &error);
    dbus::failed(error, kService, "GetServerInformation");
    answer(std::move(done), ok ? NotificationStatus::authorized : NotificationStatus::noService);
  });
  // The call holds the proxy until it answers.
  quorix_bus_notifications_call_get_server_information(service.get(), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                                                       answered.callback, answered.data);
}

}  // namespace

DesktopNotificationPermission::DesktopNotificationPermission(std::string applicationId, std::string busAddress)
    : applicationId_(std::move(applicationId)), busAddress_(std::move(busAddress)) {}

std::string DesktopNotificationPermission::settingsPath(const std::string& applicationId) {
  return kPrefix + canonicalId(applicationId) + "/";
}

bool DesktopNotificationPermission::switchOn(const std::string& applicationId) {
  // An empty id would make a path ending in two slashes, which GSettings does not accept.
  if (canonicalId(applicationId).empty()) return true;
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return true;
  // TRUE searches the parent sources too, so a schema in another data directory is found.
  GOwned<GSettingsSchema, g_settings_schema_unref> schema(g_settings_schema_source_lookup(source, kSchema, TRUE));
  if (!schema) return true;
  bool on = true;
  // Reading a key that the schema lacks would abort the process; without the key the switch counts
  // as on.
  if (g_settings_schema_has_key(schema.get(), "enable")) {
    auto settings = adoptGObject(g_settings_new_full(schema.get(), nullptr, settingsPath(applicationId).c_str()));
    on = g_settings_get_boolean(settings.get(), "enable");
  }
  return on;
}

void DesktopNotificationPermission::status(std::function<void(NotificationStatus)> done) {
  // Comes before the bus, so an application switched off is reported as denied even where no
  // service runs.
  if (!switchOn(applicationId_)) return answer(std::move(done), NotificationStatus::denied);
  auto bus = desktop::sessionBus(busAddress_);
  if (!bus) return answer(std::move(done), NotificationStatus::noService);
  // Making the proxy starts no service, but the later call may: the flag holds back starting at
  // construction alone.
  dbus::makeProxy(&quorix_bus_notifications_proxy_new, &quorix_bus_notifications_proxy_new_finish, bus.get(),
                  GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS |
                                  G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START_AT_CONSTRUCTION),
                  kService, "/org/freedesktop/Notifications", kService, nullptr,
                  [done = std::move(done)](GObjectPtr<QuorixBusNotifications> service) mutable {
                    askService(std::move(service), std::move(done));
                  });
}

void DesktopNotificationPermission::request(std::function<void(bool granted)> done) {
  // Reduces the status to yes or no through `allowed`, without changing any setting.
  status([done = std::move(done)](NotificationStatus status) { done(allowed(status)); });
}

void DesktopNotificationPermission::openSettings() {
  desktopsettings::launchFirst(desktopsettings::notificationSettings(desktopsettings::currentDesktop()));
}

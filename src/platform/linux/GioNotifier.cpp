#include "platform/linux/GioNotifier.h"

#include <gio/gio.h>

void GioNotifier::post(const std::string& id, const std::string& title, const std::string& body,
                       const std::string& route) {
  if (!app_) return;
  GNotification* notification = g_notification_new(title.c_str());
  g_notification_set_body(notification, body.c_str());
  g_notification_set_default_action_and_target_value(notification, kAction, g_variant_new_string(route.c_str()));
  g_application_send_notification(app_->gobj(), id.c_str(), notification);
  g_object_unref(notification);
}

void UnityLauncherBadge::set(std::optional<long long> count) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(count.has_value()));
  std::string uri = "application://" + applicationId_ + ".desktop";
  g_dbus_connection_emit_signal(bus, nullptr, "/com/canonical/unity/launcherentry/quorix",
                                "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", uri.c_str(), &props), nullptr);
  g_object_unref(bus);
}

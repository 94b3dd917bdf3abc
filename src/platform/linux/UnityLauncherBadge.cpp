/*
 * Broadcasts a launcher count for one desktop entry on the session bus; nothing is remembered
 * between calls, so each signal carries the complete state.
 */
#include "platform/linux/UnityLauncherBadge.h"

#include <gio/gio.h>

#include "platform/core/GObjectPtr.h"

void UnityLauncherBadge::set(std::optional<long long> count) {
  auto bus = adoptGObject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  // An absent count is still sent, as 0 with count-visible false, whereas a present 0 goes out as
  // visible.
  g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(count.has_value()));
  std::string uri = "application://" + applicationId_ + ".desktop";
  g_dbus_connection_emit_signal(bus.get(), nullptr, "/com/canonical/unity/launcherentry/quorix",
                                "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", uri.c_str(), &props), nullptr);
}

// The cabinet follows the desktop's network state: a stand-in network monitor (GIO's own
// extension point, chosen by GIO_USE_NETWORK_MONITOR) says when the network goes and comes
// back; the clock is the manual one, so a load that comes is not the 5 s retry.
#include <gio/gio.h>
#include <stdlib.h>

#include "gui/CabinetFixture.h"

namespace {

using cabinettest::CabinetTest;

struct StandInMonitor {
  GObject parent;
  gboolean available;
};
struct StandInMonitorClass {
  GObjectClass parent;
};

enum { kAvailable = 1, kMetered, kConnectivity };

void standInInterface(GNetworkMonitorInterface*) {}
gboolean standInReady(GInitable*, GCancellable*, GError**) { return TRUE; }
void standInInitable(GInitableIface* iface) { iface->init = standInReady; }

G_DEFINE_TYPE_WITH_CODE(StandInMonitor, stand_in_monitor, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_INITABLE, standInInitable)
                            G_IMPLEMENT_INTERFACE(G_TYPE_NETWORK_MONITOR, standInInterface))

void stand_in_monitor_init(StandInMonitor* self) { self->available = TRUE; }

void standInProperty(GObject* object, guint id, GValue* value, GParamSpec*) {
  auto* self = reinterpret_cast<StandInMonitor*>(object);
  if (id == kAvailable) g_value_set_boolean(value, self->available);
  if (id == kMetered) g_value_set_boolean(value, FALSE);
  if (id == kConnectivity)
    g_value_set_enum(value, self->available ? G_NETWORK_CONNECTIVITY_FULL : G_NETWORK_CONNECTIVITY_LOCAL);
}

void stand_in_monitor_class_init(StandInMonitorClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->get_property = standInProperty;
  g_object_class_override_property(object, kAvailable, "network-available");
  g_object_class_override_property(object, kMetered, "network-metered");
  g_object_class_override_property(object, kConnectivity, "connectivity");
}

// The process's monitor from now on (before anything asked for one).
StandInMonitor* installStandIn() {
  g_io_extension_point_register(G_NETWORK_MONITOR_EXTENSION_POINT_NAME);
  g_io_extension_point_implement(G_NETWORK_MONITOR_EXTENSION_POINT_NAME, stand_in_monitor_get_type(),
                                 "quorix-stand-in", 1000);
  ::setenv("GIO_USE_NETWORK_MONITOR", "quorix-stand-in", 1);
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  ::unsetenv("GIO_USE_NETWORK_MONITOR");  // the engine's own processes keep theirs
  return G_TYPE_CHECK_INSTANCE_TYPE(monitor, stand_in_monitor_get_type()) ? reinterpret_cast<StandInMonitor*>(monitor)
                                                                        : nullptr;
}

void setNetwork(StandInMonitor* monitor, bool available) {
  monitor->available = available;
  g_object_notify(G_OBJECT(monitor), "network-available");
  g_signal_emit_by_name(monitor, "network-changed", gboolean(available));
}

TEST_F(CabinetTest, TheNetworkGoingShowsTheBannerAtOnceAndItsReturnBringsThePageAtOnce) {
  StandInMonitor* network = installStandIn();
  ASSERT_TRUE(network) << "the stand-in network monitor was not taken";
  open();
  ASSERT_TRUE(waitLoaded());
  ASSERT_FALSE(view->offlineShown());

  setNetwork(network, false);
  pumpPending();
  EXPECT_TRUE(view->offlineShown());
  EXPECT_EQ(server.count("/app"), 1u);

  // Back: the page at once, without the clock reaching the retry.
  setNetwork(network, true);
  ASSERT_TRUE(waitLoaded(2));
  ASSERT_TRUE(pumpUntil([&] { return !view->offlineShown(); }));
}

}  // namespace

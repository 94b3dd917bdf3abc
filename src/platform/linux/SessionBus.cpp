/*
 * Opens a message bus connection. Errors are not reported, so a failure shows only as null.
 */
#include "platform/linux/SessionBus.h"

namespace desktop {

GObjectPtr<GDBusConnection> sessionBus(const std::string& address) { return messageBus(G_BUS_TYPE_SESSION, address); }

GObjectPtr<GDBusConnection> messageBus(GBusType type, const std::string& address) {
  if (address.empty()) return adoptGObject(g_bus_get_sync(type, nullptr, nullptr));
  // Each call makes a new connection here, whereas g_bus_get_sync above hands out the process's
  // shared one.
  return adoptGObject(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
}

}  // namespace desktop

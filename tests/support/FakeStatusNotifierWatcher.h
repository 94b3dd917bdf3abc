/*
 * Plays the panel that a tray-icon client looks for, on a bus connection of its own. The
 * constructor exports the watcher object, claims the name and pumps the main loop until the claim
 * is confirmed or the wait ends. Registrations then reach the static handler while the test
 * iterates the main loop, and are appended to a list the test reads. Nothing is called back on the
 * registered items.
 */
#pragma once
// The panel's side of the status icons on a bus (a PrivateBus in tests): owns
// org.kde.StatusNotifierWatcher and records the items that register.
#include <gio/gio.h>

#include <string>
#include <vector>

#include "support/Pump.h"

class FakeStatusNotifierWatcher {
 public:
  explicit FakeStatusNotifierWatcher(const std::string& address) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // No connection leaves both ids at 0, and the destructor then skips each release.
    if (!connection_) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // Both property handlers are null, which matches a description that declares no properties.
    static const GDBusInterfaceVTable vtable = {&FakeStatusNotifierWatcher::call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher", node->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(connection_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                                          &FakeStatusNotifierWatcher::acquired, nullptr, this, nullptr);
    pumpUntil([this] { return owned_; }, 10);
  }
  // Name and object are released while the connection they belong to is still there.
  ~FakeStatusNotifierWatcher() {
    if (owner_) g_bus_unown_name(owner_);
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    pumpPending();
  }
  FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
  FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;

  bool owned() const { return owned_; }
  // The service names given to RegisterStatusNotifierItem, in order.
  const std::vector<std::string>& registered() const { return registered_; }

 private:
  static constexpr const char* kIntrospection =
      "<node><interface name='org.kde.StatusNotifierWatcher'>"
      "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
      "</interface></node>";

  static void call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* watcher = static_cast<FakeStatusNotifierWatcher*>(self);
    if (std::string(method) == "RegisterStatusNotifierItem") {
      const char* service = nullptr;
      // `service` is borrowed from `parameters`, so it has to be copied before the handler
      // returns.
      g_variant_get(parameters, "(&s)", &service);
      // The text is kept as sent, and a repeated registration adds a second entry.
      watcher->registered_.emplace_back(service);
      // A null value is the empty reply of a method without out arguments.
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no such method");
  }
  static void acquired(GDBusConnection*, const char*, gpointer self) {
    static_cast<FakeStatusNotifierWatcher*>(self)->owned_ = true;
  }

  GDBusConnection* connection_ = nullptr;
  unsigned registration_ = 0, owner_ = 0;
  bool owned_ = false;
  std::vector<std::string> registered_;
};

#pragma once
// A notification service on a bus (a PrivateBus in tests) that answers GetServerInformation
// and counts the questions.
#include <gio/gio.h>

#include <string>

#include "support/Pump.h"

class FakeNotificationServer {
 public:
  explicit FakeNotificationServer(const std::string& address) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!connection_) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {&FakeNotificationServer::call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                                      node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(connection_, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                                          &FakeNotificationServer::acquired, nullptr, this, nullptr);
    pumpUntil([this] { return owned_; }, 10);
  }
  ~FakeNotificationServer() {
    if (owner_) g_bus_unown_name(owner_);
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    pumpPending();
  }
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  bool owned() const { return owned_; }
  int questions() const { return questions_; }

 private:
  static constexpr const char* kIntrospection =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='GetServerInformation'>"
      "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "</method></interface></node>";

  static void call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                   GDBusMethodInvocation* invocation, gpointer self) {
    auto* server = static_cast<FakeNotificationServer*>(self);
    if (std::string(method) == "GetServerInformation") {
      ++server->questions_;
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "quorix-tests", "1", "1.2"));
      return;
    }
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no such method");
  }
  static void acquired(GDBusConnection*, const char*, gpointer self) {
    static_cast<FakeNotificationServer*>(self)->owned_ = true;
  }

  GDBusConnection* connection_ = nullptr;
  unsigned registration_ = 0, owner_ = 0;
  bool owned_ = false;
  int questions_ = 0;
};

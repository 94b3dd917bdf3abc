/*
 * Plays the server side of org.freedesktop.Notifications with GDBus, on a bus connection of its
 * own. The constructor connects, registers the object, then asks for the name and waits for it.
 * Client calls reach one static handler, which records each Notify before answering it; the public
 * senders emit signals in the other direction. GDBus delivers calls through the main context that
 * was the thread's default at construction, so nothing is recorded or answered until that context
 * runs. A blocking call made from the same thread would therefore wait in vain.
 */
#pragma once
// A notification service on a bus (a PrivateBus in tests): answers GetServerInformation
// (counting the questions), GetCapabilities and Notify (keeping each call), has an optional
// `Inhibited` property, and sends the signals an operator's answer would.
#include <gio/gio.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/Pump.h"

class FakeNotificationServer {
 public:
  // One Notify as received. The strings are copies, because the message they came from does not
  // outlive the handler.
  struct Call {
    std::string app;
    guint32 replaces = 0;
    std::string icon, summary, body;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;  // text hints as they are, others printed
    guint32 id = 0;                            // what the service answered
  };

  // With `inhibited` left empty, reading the property gives an error, as from a service that lacks
  // it; true or false makes it readable.
  explicit FakeNotificationServer(const std::string& address, std::vector<std::string> capabilities = {"actions", "body"},
                                  std::optional<bool> inhibited = std::nullopt)
      : capabilities_(std::move(capabilities)), inhibited_(inhibited) {
    // Opens a private connection instead of sharing the process-wide one, so the client under test
    // talks to a separate peer. On failure it is null, the constructor stops and owned() stays
    // false.
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!connection_) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // No setter is given, as the one property is read-only.
    static const GDBusInterfaceVTable vtable = {&FakeNotificationServer::call, &FakeNotificationServer::property,
                                                nullptr, {}};
    // The object is registered before the name is requested, so a client that sees the name appear
    // finds the object already there.
    registration_ = g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &vtable, this, nullptr,
                                                      nullptr);
    // The registration holds its own reference to the interface description.
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(connection_, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                                          &FakeNotificationServer::acquired, nullptr, this, nullptr);
    // The name is granted asynchronously, and owned_ turns true in a callback that needs the loop
    // to run.
    pumpUntil([this] { return owned_; }, 10);
  }
  // Undoes the constructor's steps in reverse. The ids and the connection are checked because a
  // failed connect leaves them zero and null.
  ~FakeNotificationServer() {
    if (owner_) g_bus_unown_name(owner_);
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    pumpPending();
  }
  // GDBus holds `this` as callback data, so the object must stay where it was built.
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  bool owned() const { return owned_; }
  int questions() const { return questions_; }
  // A copy: the list grows with each call the client makes, and a reference into it would not
  // survive that.
  std::vector<Call> calls() const { return calls_; }

  // The operator clicked an action, typed a reply, closed a notification.
  void invoke(guint32 id, const std::string& action) { emit("ActionInvoked", g_variant_new("(us)", id, action.c_str())); }
  // What dunst and KDE send just before the action of a click.
  void activationToken(guint32 id, const std::string& token) {
    emit("ActivationToken", g_variant_new("(us)", id, token.c_str()));
  }
  void reply(guint32 id, const std::string& text) { emit("NotificationReplied", g_variant_new("(us)", id, text.c_str())); }
  // Sends the signal and no more; the call stays in calls().
  void close(guint32 id) { emit("NotificationClosed", g_variant_new("(uu)", id, 2u)); }
  // The value is stored before the signal goes out, so a client that reads the property on hearing
  // it gets the new one. It also brings the property into being if the constructor was given none.
  // GDBus does not announce property changes by itself. The interface name is the signal's first
  // argument, and the null stands for an empty list of invalidated properties.
  void setInhibited(bool on) {
    inhibited_ = on;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&changed, "{sv}", "Inhibited", g_variant_new_boolean(on));
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                  g_variant_new("(sa{sv}as)", kName, &changed, nullptr), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  static constexpr const char* kName = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  // GDBus checks incoming calls against this description and refuses unknown methods or wrong
  // argument types itself, so call() can unpack without checking. A new method needs an entry here
  // as well as a branch there.
  static constexpr const char* kIntrospection =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='GetServerInformation'>"
      "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "</method>"
      "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
      "<method name='Notify'>"
      "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
      "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
      "</method>"
      "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
      "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
      "<signal name='ActivationToken'><arg type='u'/><arg type='s'/></signal>"
      "<signal name='NotificationReplied'><arg type='u'/><arg type='s'/></signal>"
      "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
      "<property name='Inhibited' type='b' access='read'/>"
      "</interface></node>";

  // Broadcasts to whoever subscribed, and takes over the floating `parameters`. The flush waits
  // until the signal has been written out, since emitting merely queues it.
  void emit(const char* member, GVariant* parameters) {
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, member, parameters, nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

  // Each branch must answer exactly once: the answer consumes the invocation, and without one the
  // caller would wait until its timeout.
  static void call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
                   GDBusMethodInvocation* invocation, gpointer self) {
    auto* server = static_cast<FakeNotificationServer*>(self);
    std::string name = method;
    if (name == "GetServerInformation") {
      ++server->questions_;
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "quorix-tests", "1", "1.2"));
    } else if (name == "GetCapabilities") {
      GVariantBuilder list;
      g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
      for (const auto& c : server->capabilities_) g_variant_builder_add(&list, "s", c.c_str());
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
    } else if (name == "Notify") {
      Call c;
      const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
      GVariantIter* actions = nullptr;
      GVariantIter* hints = nullptr;
      gint32 timeout = 0;
      // The & strings point into `parameters` and are not freed; the two iterators are ours to
      // free. The timeout is unpacked because the format must cover the whole tuple, but it is not
      // kept.
      g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &c.replaces, &icon, &summary, &body, &actions, &hints,
                    &timeout);
      c.app = app, c.icon = icon, c.summary = summary, c.body = body;
      const char* action = nullptr;
      while (g_variant_iter_next(actions, "&s", &action)) c.actions.push_back(action);
      const char* key = nullptr;
      GVariant* value = nullptr;
      // The key is borrowed, while the value is a new reference that has to be released in each
      // round.
      while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
          c.hints[key] = g_variant_get_string(value, nullptr);
        } else {
          // Printed without type annotations: a byte 1 becomes "0x01", a boolean "true".
          gchar* printed = g_variant_print(value, FALSE);
          c.hints[key] = printed;
          g_free(printed);
        }
        g_variant_unref(value);
      }
      g_variant_iter_free(actions);
      g_variant_iter_free(hints);
      // An update keeps the id it replaces, and lastId_ does not move. Notify with 0 gets 1, a
      // replacement of 1 gets 1 again, and the next with 0 gets 2. Counting up first keeps 0 free
      // to mean "replaces nothing".
      c.id = c.replaces ? c.replaces : ++server->lastId_;
      server->calls_.push_back(c);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", c.id));
    } else if (name == "CloseNotification") {
      // An empty answer. No NotificationClosed follows; a test that wants the signal calls
      // close().
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no such method");
    }
  }
  // GDBus takes ownership of the returned value; a null return must come with `error` set.
  static GVariant* property(GDBusConnection*, const char*, const char*, const char*, const char* name, GError** error,
                            gpointer self) {
    auto* server = static_cast<FakeNotificationServer*>(self);
    if (std::string(name) == "Inhibited" && server->inhibited_) return g_variant_new_boolean(*server->inhibited_);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no such property");
    return nullptr;
  }
  // Ends the constructor's wait.
  static void acquired(GDBusConnection*, const char*, gpointer self) {
    static_cast<FakeNotificationServer*>(self)->owned_ = true;
  }

  std::vector<std::string> capabilities_;
  std::optional<bool> inhibited_;
  GDBusConnection* connection_ = nullptr;
  // Zero means not registered or not requested, which the destructor relies on.
  unsigned registration_ = 0, owner_ = 0;
  bool owned_ = false;
  int questions_ = 0;
  guint32 lastId_ = 0;
  std::vector<Call> calls_;
};

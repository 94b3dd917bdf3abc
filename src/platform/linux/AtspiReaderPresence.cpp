/*
 * Learns whether a screen reader is listening through a chain of asynchronous D-Bus calls: the
 * session bus gives the accessibility bus's address, a connection to it is opened, and its
 * registry is asked for the listeners it already has. A subscription to new registrations runs
 * beside that list, and both paths end in arrive(). Callbacks are guarded by a weak reference to
 * the shared State, so a reply that comes after it is gone does nothing. A step that fails ends
 * the chain.
 */
#include "platform/linux/AtspiReaderPresence.h"

#include <gio/gio.h>

#include <string_view>

#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"
#include "platform/linux/BusCall.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kRegistry = "org.a11y.atspi.Registry";
constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
constexpr int kCallTimeoutMs = 5000;

// What a reader listens for to follow the focus (AT-SPI writes event names either way).
bool followsFocus(std::string_view event) {
  // rfind at position 0 tests only the start of the name, so "object:state-changed:focused"
  // counts. The bare "object:" has to match whole, so "object:text-changed" does not.
  return event.rfind("focus", 0) == 0 || event.rfind("Focus", 0) == 0 || event.rfind("object:state-changed", 0) == 0 ||
         event.rfind("Object:StateChanged", 0) == 0 || event == "object:" || event == "Object:";
}

}  // namespace

struct AtspiReaderPresence::State : std::enable_shared_from_this<State> {
  GObjectPtr<GDBusConnection> bus;
  std::function<void()> arrived;
  guint subscription = 0;

  void start() {
    auto session = desktop::sessionBus();
    if (!session) return;
    auto answered = dbus::reply(guarded(weak_from_this(), &State::addressed));
    // NO_AUTO_START keeps this question from launching the accessibility service where it is not
    // running.
    g_dbus_connection_call(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                           G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
                           answered.callback, answered.data);
  }
  void addressed(GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
    dbus::failed(error, "org.a11y.Bus", "GetAddress");
    if (!reply) return;  // no accessibility bus: no reader to wait for
    const char* address = nullptr;
    // "&s" borrows the string from reply, so address is valid only as long as reply is.
    g_variant_get(reply.get(), "(&s)", &address);
    auto connected = dbus::reply(guarded(weak_from_this(), &State::connected));
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, connected.callback, connected.data);
  }
  void connected(GObject*, GAsyncResult* result) {
    GError* error = nullptr;
    bus = adoptGObject(g_dbus_connection_new_for_address_finish(result, &error));
    dbus::failed(error, "org.a11y.Bus", "(connection)");
    if (!bus) return;
    // Subscribed before the list is requested, so a reader that registers between the two is not
    // missed. One that shows up in both makes arrive() run twice.
    subscription = dbus::subscribe(bus.get(), kRegistry, kRegistry, "EventListenerRegistered", kRegistryPath,
                                   guarded(weak_from_this(), &State::registered));
    auto listed = dbus::reply(guarded(weak_from_this(), &State::listed));
    g_dbus_connection_call(bus.get(), kRegistry, kRegistryPath, kRegistry, "GetRegisteredEvents", nullptr,
                           G_VARIANT_TYPE("(a(ss))"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, listed.callback,
                           listed.data);
  }
  void listed(GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
    dbus::failed(error, kRegistry, "GetRegisteredEvents");
    if (!reply) return;
    GVariantIter* events = nullptr;
    g_variant_get(reply.get(), "(a(ss))", &events);
    const char *listener = nullptr, *event = nullptr;
    // However many matching events are listed, this reply leads to one arrive() at most.
    bool present = false;
    while (g_variant_iter_next(events, "(&s&s)", &listener, &event)) present = present || followsFocus(event);
    g_variant_iter_free(events);
    if (present) arrive();
  }
  void registered(const char*, GVariant* parameters) {
    // The calls above state their reply type, but a signal can carry other parameters, and
    // g_variant_get needs a matching format.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) return;
    const char *listener = nullptr, *event = nullptr;
    g_variant_get(parameters, "(&s&s)", &listener, &event);
    if (followsFocus(event)) arrive();
  }
  void arrive() {
    if (arrived) arrived();
  }
  void stop() {
    // The subscription is 0 when the chain stopped before a bus was connected; resetting it makes
    // a second stop() do nothing.
    if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    subscription = 0;
  }
};

AtspiReaderPresence::AtspiReaderPresence() : state_(std::make_shared<State>()) {}

AtspiReaderPresence::~AtspiReaderPresence() { state_->stop(); }

void AtspiReaderPresence::watch(std::function<void()> arrived) {
  state_->arrived = std::move(arrived);
  state_->start();
}

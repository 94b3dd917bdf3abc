#include "platform/linux/DesktopDoNotDisturb.h"

#include <gio/gio.h>

#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"
#include "platform/linux/BusCall.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kDunst = "org.dunstproject.cmd0";
constexpr const char* kGnomeSchema = "org.gnome.desktop.notifications";
constexpr int kCallTimeoutMs = 5000;

}  // namespace

struct DesktopDoNotDisturb::State : std::enable_shared_from_this<State> {
  GObjectPtr<GDBusConnection> bus;
  GObjectPtr<GSettings> gnome;
  QuietSignals now;
  std::function<void()> changed;
  std::string owner;
  guint subscription = 0, watch = 0;
  gulong gnomeHandler = 0;
  unsigned generation = 0;  // answers for a service that has gone since are dropped

  void start() {
    if (GSettingsSchemaSource* source = g_settings_schema_source_get_default()) {
      GOwned<GSettingsSchema, g_settings_schema_unref> schema(
          g_settings_schema_source_lookup(source, kGnomeSchema, TRUE));
      if (schema && g_settings_schema_has_key(schema.get(), "show-banners")) {
        gnome = adoptGObject(g_settings_new(kGnomeSchema));
        now.bannersShown = g_settings_get_boolean(gnome.get(), "show-banners");
        gnomeHandler = dbus::connect<const char*>(gnome.get(), "changed::show-banners",
                                                  guarded(weak_from_this(), &State::gnomeChanged));
      }
    }
    if (!bus) return;
    subscription = dbus::subscribe(bus.get(), kName, "org.freedesktop.DBus.Properties", "PropertiesChanged", kPath,
                                   guarded(weak_from_this(), &State::propertiesChanged));
    watch = dbus::watchName(bus.get(), kName, guarded(weak_from_this(), &State::ownerChanged));
  }
  void stop() {
    if (gnomeHandler) g_signal_handler_disconnect(gnome.get(), gnomeHandler);
    if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    if (watch) g_bus_unwatch_name(watch);
    gnomeHandler = 0;
    subscription = watch = 0;
  }

  void set(const QuietSignals& next) {
    if (next == now) return;
    now = next;
    if (changed) changed();
  }

  void gnomeChanged(const char*) {
    QuietSignals next = now;
    next.bannersShown = g_settings_get_boolean(gnome.get(), "show-banners");
    set(next);
  }

  void ownerChanged(const char* next) {
    if (owner == next) return;
    owner = next;
    ++generation;
    QuietSignals quiet = now;
    quiet.inhibited.reset();
    quiet.paused.reset();
    set(quiet);
    if (!owner.empty()) {
      read(kName, "Inhibited");
      read(kDunst, "paused");
    }
  }

  void read(const char* interface, const char* property) {
    auto answered = dbus::reply(guarded(
        weak_from_this(), [asked = generation, interface = std::string(interface)](State& self, GObject* source,
                                                                                     GAsyncResult* result) {
          GError* error = nullptr;
          GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
          dbus::failed(error, "org.freedesktop.DBus.Properties", "Get");
          if (reply && asked == self.generation) self.readAnswered(interface, reply.get());
        }));
    g_dbus_connection_call(bus.get(), kName, kPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", interface, property), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                           kCallTimeoutMs, nullptr, answered.callback, answered.data);
  }
  void readAnswered(const std::string& interface, GVariant* reply) {
    GVariantPtr value;
    {
      GVariant* inner = nullptr;
      g_variant_get(reply, "(v)", &inner);
      value.reset(inner);
    }
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) return;
    QuietSignals next = now;
    (interface == kDunst ? next.paused : next.inhibited) = g_variant_get_boolean(value.get());
    set(next);
  }

  void propertiesChanged(const char*, GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    const char* interface = nullptr;
    GVariant* changedProps = nullptr;
    GVariant* invalidated = nullptr;
    g_variant_get(parameters, "(&s@a{sv}@as)", &interface, &changedProps, &invalidated);
    GVariantPtr props(changedProps), gone(invalidated);
    const std::string which = interface ? interface : "";
    const char* key = which == kDunst ? "paused" : which == kName ? "Inhibited" : nullptr;
    if (!key) return;
    QuietSignals next = now;
    std::optional<bool>& field = which == kDunst ? next.paused : next.inhibited;
    gboolean value = FALSE;
    if (g_variant_lookup(props.get(), key, "b", &value)) {
      field = value != FALSE;
      set(next);
      return;
    }
    // Announced as changed without its value: ask for it.
    const char** names = g_variant_get_strv(gone.get(), nullptr);
    bool asked = false;
    for (const char** n = names; n && *n && !asked; ++n)
      if (g_strcmp0(*n, key) == 0) asked = true;
    g_free(names);
    if (asked) read(which == kDunst ? kDunst : kName, key);
  }
};

DesktopDoNotDisturb::DesktopDoNotDisturb(std::string busAddress) : state_(std::make_shared<State>()) {
  state_->bus = desktop::sessionBus(busAddress);
  state_->start();
}

DesktopDoNotDisturb::~DesktopDoNotDisturb() { state_->stop(); }

QuietSignals DesktopDoNotDisturb::signals() const { return state_->now; }

void DesktopDoNotDisturb::watch(std::function<void()> changed) { state_->changed = std::move(changed); }

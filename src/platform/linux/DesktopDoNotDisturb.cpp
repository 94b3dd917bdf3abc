/*
 * Keeps one QuietSignals value up to date from GNOME's setting and from two proxies for the
 * notification service. Every source ends in `set`, which stores a changed value and then calls
 * the watcher. The setting is read during construction, while the bus properties arrive later
 * through asynchronous proxies, so an early reader may find them unset. Callbacks hold the shared
 * State weakly, and the destructor stops it before letting go.
 */
#include "platform/linux/DesktopDoNotDisturb.h"

#include <gio/gio.h>

#include "org.freedesktop.Notifications.h"
#include "platform/core/GObjectPtr.h"
#include "platform/core/Guard.h"
#include "platform/linux/BusCall.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kDunst = "org.dunstproject.cmd0";
constexpr const char* kGnomeSchema = "org.gnome.desktop.notifications";
// The properties are the proxies' to keep; no service is started for them.
constexpr auto kFlags = GDBusProxyFlags(G_DBUS_PROXY_FLAGS_GET_INVALIDATED_PROPERTIES |
                                        G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS | G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START);

}  // namespace

// Needs a shared_ptr owner before `start`, which takes weak pointers to itself for its handlers.
struct DesktopDoNotDisturb::State : std::enable_shared_from_this<State> {
  GObjectPtr<GDBusConnection> bus;
  GObjectPtr<GSettings> gnome;
  // The service's two interfaces on its one object: their proxies keep the properties, read
  // when the service appears, followed through its PropertiesChanged (asking for what it only
  // says has changed) and forgotten when it goes.
  GObjectPtr<QuorixBusNotifications> service;
  GObjectPtr<QuorixBusOrgDunstprojectCmd0> dunst;
  GObjectPtr<GCancellable> cancel = adoptGObject(g_cancellable_new());
  // Each source changes its own fields and keeps the rest, so an answer from the bus does not wipe
  // GNOME's.
  QuietSignals now;
  std::function<void()> changed;
  gulong gnomeHandler = 0;

  void start() {
    if (GSettingsSchemaSource* source = g_settings_schema_source_get_default()) {
      // g_settings_new aborts the process when the schema is not installed, and reading an unknown
      // key does too, so both are checked before either is used.
      GOwned<GSettingsSchema, g_settings_schema_unref> schema(
          g_settings_schema_source_lookup(source, kGnomeSchema, TRUE));
      if (schema && g_settings_schema_has_key(schema.get(), "show-banners")) {
        gnome = adoptGObject(g_settings_new(kGnomeSchema));
        now.bannersShown = g_settings_get_boolean(gnome.get(), "show-banners");
        gnomeHandler = dbus::connect<const char*>(gnome.get(), "changed::show-banners",
                                                  guarded(weak_from_this(), &State::gnomeChanged));
      }
    }
    // Without a bus the GNOME setting is still followed; `inhibited` and `paused` then keep their
    // initial values.
    if (!bus) return;
    dbus::makeProxy(&quorix_bus_notifications_proxy_new, &quorix_bus_notifications_proxy_new_finish, bus.get(), kFlags,
                    kName, kPath, kName, cancel.get(),
                    guarded(weak_from_this(), [](State& self, GObjectPtr<QuorixBusNotifications> proxy) {
                      self.service = std::move(proxy);
                      self.follow(G_DBUS_PROXY(self.service.get()));
                    }));
    dbus::makeProxy(&quorix_bus_org_dunstproject_cmd0_proxy_new, &quorix_bus_org_dunstproject_cmd0_proxy_new_finish,
                    bus.get(), kFlags, kName, kPath, kDunst, cancel.get(),
                    guarded(weak_from_this(), [](State& self, GObjectPtr<QuorixBusOrgDunstprojectCmd0> proxy) {
                      self.dunst = std::move(proxy);
                      self.follow(G_DBUS_PROXY(self.dunst.get()));
                    }));
  }
  void follow(GDBusProxy* proxy) {
    if (!proxy) return;
    auto weak = weak_from_this();
    // These handlers get no disconnect of their own: they belong to the proxy, and State holds the
    // proxy.
    dbus::connect<GVariant*, const gchar* const*>(
        proxy, "g-properties-changed", guarded(weak, [](State& self, GVariant*, const gchar* const*) { self.read(); }));
    // The owner changes when the service appears or goes. Reading again then drops values the
    // proxy no longer has cached.
    dbus::connect<GParamSpec*>(proxy, "notify::g-name-owner",
                               guarded(weak, [](State& self, GParamSpec*) { self.read(); }));
    // The properties were loaded while the proxy was being made, before these handlers existed, so
    // the first values must be fetched here.
    read();
  }
  // Handlers go with the proxies; what is on its way answers nobody.
  void stop() {
    // The id is 0 when the schema or key was missing, and `gnome` is null then.
    if (gnomeHandler) g_signal_handler_disconnect(gnome.get(), gnomeHandler);
    gnomeHandler = 0;
    g_cancellable_cancel(cancel.get());
  }

  void set(const QuietSignals& next) {
    // Several signals can lead to the same values; the watcher hears only of a real difference.
    if (next == now) return;
    // Stored before the call, so a watcher that asks `signals()` sees the new value.
    now = next;
    if (changed) changed();
  }

  void gnomeChanged(const char*) {
    QuietSignals next = now;
    next.bannersShown = g_settings_get_boolean(gnome.get(), "show-banners");
    set(next);
  }

  // Tells unknown from off: a missing proxy, an uncached property or one of another type gives
  // nullopt, while a cached false gives false.
  static std::optional<bool> flag(gpointer proxy, const char* property) {
    if (!proxy) return std::nullopt;
    GVariantPtr value(g_dbus_proxy_get_cached_property(G_DBUS_PROXY(proxy), property));
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) return std::nullopt;
    return g_variant_get_boolean(value.get()) != FALSE;
  }
  // Reads both proxies whichever one changed. With dunst's `paused` true and no `Inhibited`, the
  // result is paused true and inhibited nullopt.
  void read() {
    QuietSignals next = now;
    next.inhibited = flag(service.get(), "Inhibited");
    next.paused = flag(dunst.get(), "paused");
    set(next);
  }
};

DesktopDoNotDisturb::DesktopDoNotDisturb(std::string busAddress) : state_(std::make_shared<State>()) {
  // The bus must be in place before `start`, which makes no proxies without it.
  state_->bus = desktop::sessionBus(busAddress);
  state_->start();
}

DesktopDoNotDisturb::~DesktopDoNotDisturb() { state_->stop(); }

QuietSignals DesktopDoNotDisturb::signals() const { return state_->now; }

void DesktopDoNotDisturb::watch(std::function<void()> changed) { state_->changed = std::move(changed); }

/*
 * Keeps one snapshot of the desktop's quiet signals and reports when it changes. Three sources
 * feed it: a GSettings key, the notification service's property signals, and reads sent when that
 * service appears or announces a change without the value. Handlers copy the snapshot, alter their
 * own field and pass it to set(), which compares and notifies. They hold State weakly, so an
 * answer that outlives the owner is dropped. State has no lock, so it must be used on the thread
 * whose main loop delivers these callbacks.
 */
#include "platform/linux/DesktopDoNotDisturb.h"

#include <gio/gio.h>

#include "platform/core/GObjectPtr.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kDunst = "org.dunstproject.cmd0";
constexpr const char* kGnomeSchema = "org.gnome.desktop.notifications";
constexpr int kCallTimeoutMs = 5000;

}  // namespace

// Lives in a shared_ptr, because weak_from_this() gives an empty pointer otherwise; that is why
// start() is a separate step after construction.
struct DesktopDoNotDisturb::State : std::enable_shared_from_this<State> {
  GObjectPtr<GDBusConnection> bus;
  GObjectPtr<GSettings> gnome;
  QuietSignals now;
  std::function<void()> changed;
  // The service's unique bus name, empty while nobody owns the well-known one.
  std::string owner;
  guint subscription = 0, watch = 0;
  gulong gnomeHandler = 0;
  unsigned generation = 0;  // answers for a service that has gone since are dropped

  using Weak = std::weak_ptr<State>;
  static void freeWeak(gpointer data) { delete static_cast<Weak*>(data); }

  // GNOME's key is set up first and needs no bus, so it still works when the connection is null.
  void start() {
    // GSettings aborts the program on a schema or key that isn't installed, so both are looked up
    // before use.
    if (GSettingsSchemaSource* source = g_settings_schema_source_get_default()) {
      GOwned<GSettingsSchema, g_settings_schema_unref> schema(
          g_settings_schema_source_lookup(source, kGnomeSchema, TRUE));
      if (schema && g_settings_schema_has_key(schema.get(), "show-banners")) {
        gnome = adoptGObject(g_settings_new(kGnomeSchema));
        // Written straight into the snapshot, since no callback can be set yet while the
        // constructor runs.
        now.bannersShown = g_settings_get_boolean(gnome.get(), "show-banners");
        gnomeHandler = g_signal_connect_data(gnome.get(), "changed::show-banners", G_CALLBACK(&State::gnomeChanged),
                                             new Weak(weak_from_this()),
                                             [](gpointer data, GClosure*) { freeWeak(data); }, GConnectFlags(0));
      }
    }
    if (!bus) return;
    subscription = g_dbus_connection_signal_subscribe(bus.get(), kName, "org.freedesktop.DBus.Properties",
                                                      "PropertiesChanged", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      &State::propertiesChanged, new Weak(weak_from_this()), freeWeak);
    watch = g_bus_watch_name_on_connection(
        bus.get(), kName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char* owner, gpointer data) { ownerChanged(data, owner); },
        [](GDBusConnection*, const char*, gpointer data) { ownerChanged(data, ""); }, new Weak(weak_from_this()),
        freeWeak);
  }
  // An id is nonzero only when its source exists, so neither a null settings object nor a null bus
  // is touched here. Zeroing the ids makes a second call harmless.
  void stop() {
    if (gnomeHandler) g_signal_handler_disconnect(gnome.get(), gnomeHandler);
    if (subscription) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    if (watch) g_bus_unwatch_name(watch);
    gnomeHandler = 0;
    subscription = watch = 0;
  }

  // The one place that calls the watcher. The snapshot is stored first, so signals() called from
  // the callback already gives the new state, and equal values cause no call.
  void set(const QuietSignals& next) {
    if (next == now) return;
    now = next;
    if (changed) changed();
  }

  static void gnomeChanged(GSettings* settings, const char*, gpointer data) {
    auto self = static_cast<Weak*>(data)->lock();
    if (!self) return;
    QuietSignals next = self->now;
    next.bannersShown = g_settings_get_boolean(settings, "show-banners");
    self->set(next);
  }

  // Runs for a service that comes, goes or is replaced; an empty owner means it went. The first
  // report of an absent service equals the initial empty owner and is ignored.
  static void ownerChanged(gpointer data, const char* owner) {
    auto self = static_cast<Weak*>(data)->lock();
    if (!self || self->owner == owner) return;
    self->owner = owner;
    // If a read is sent at generation 1, and the service then goes (2) and returns (3), the late
    // answer still carries 1 and is dropped.
    ++self->generation;
    QuietSignals next = self->now;
    // Both values belonged to the previous owner. They are cleared before the new reads, so the
    // watcher sees them as unknown until an answer comes; GNOME's value is kept.
    next.inhibited.reset();
    next.paused.reset();
    self->set(next);
    if (!self->owner.empty()) {
      // Both are asked for without knowing which service this is. One that lacks a property
      // answers with an error, and that field stays empty.
      self->read(kName, "Inhibited");
      self->read(kDunst, "paused");
    }
  }

  // What a read carries to its answer. The interface name tells which field the value belongs to.
  struct Read {
    Weak state;
    unsigned generation;
    std::string interface;
  };
  void read(const char* interface, const char* property) {
    g_dbus_connection_call(bus.get(), kName, kPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", interface, property), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                           kCallTimeoutMs, nullptr, &State::readAnswered,
                           new Read{weak_from_this(), generation, interface});
  }
  static void readAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Read> read(static_cast<Read*>(data));
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
    auto self = read->state.lock();
    // Failure leaves the field as it is, whether the error is a timeout or an unknown property.
    if (!self || !reply || read->generation != self->generation) return;
    GVariantPtr value;
    {
      GVariant* inner = nullptr;
      g_variant_get(reply.get(), "(v)", &inner);
      // Unpacking "v" gives a new reference, which the smart pointer takes over.
      value.reset(inner);
    }
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) return;
    QuietSignals next = self->now;
    (read->interface == kDunst ? next.paused : next.inhibited) = g_variant_get_boolean(value.get());
    self->set(next);
  }

  static void propertiesChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                                GVariant* parameters, gpointer data) {
    auto self = static_cast<Weak*>(data)->lock();
    if (!self || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    const char* interface = nullptr;
    GVariant* changedProps = nullptr;
    GVariant* invalidated = nullptr;
    g_variant_get(parameters, "(&s@a{sv}@as)", &interface, &changedProps, &invalidated);
    // The "@" formats return new references that must be released, while "&s" only borrows from
    // the parameters.
    GVariantPtr props(changedProps), gone(invalidated);
    const std::string which = interface ? interface : "";
    const char* key = which == kDunst ? "paused" : which == kName ? "Inhibited" : nullptr;
    if (!key) return;
    QuietSignals next = self->now;
    std::optional<bool>& field = which == kDunst ? next.paused : next.inhibited;
    gboolean value = FALSE;
    // Fails both when the key is missing and when its value isn't a boolean; the invalidated list
    // is then tried.
    if (g_variant_lookup(props.get(), key, "b", &value)) {
      field = value != FALSE;
      self->set(next);
      return;
    }
    // Announced as changed without its value: ask for it.
    const char** names = g_variant_get_strv(gone.get(), nullptr);
    bool asked = false;
    for (const char** n = names; n && *n && !asked; ++n)
      if (g_strcmp0(*n, key) == 0) asked = true;
    // The strings belong to the variant; only the array itself is freed.
    g_free(names);
    if (asked) self->read(which == kDunst ? kDunst : kName, key);
  }
};

DesktopDoNotDisturb::DesktopDoNotDisturb(std::string busAddress) : state_(std::make_shared<State>()) {
  state_->bus = desktop::sessionBus(busAddress);
  state_->start();
}

DesktopDoNotDisturb::~DesktopDoNotDisturb() { state_->stop(); }

// Answers from the stored snapshot without asking the desktop; a field may still be empty while
// its first read is under way.
QuietSignals DesktopDoNotDisturb::signals() const { return state_->now; }

// Replaces the earlier callback and doesn't report the current state, so a caller who needs that
// reads signals() as well.
void DesktopDoNotDisturb::watch(std::function<void()> changed) { state_->changed = std::move(changed); }

#include "platform/linux/DBusDesktopLock.h"

#include <sigc++/signal.h>

#include <string>

#include "platform/core/MainLoop.h"
#include "platform/linux/SessionBus.h"

struct DBusDesktopLock::Watch {
  std::function<void()> locked;
  sigc::signal<void()> woke;
  GObjectPtr<GDBusConnection> system;
  guint systemSubscription = 0;

  ~Watch() {
    if (system && systemSubscription) g_dbus_connection_signal_unsubscribe(system.get(), systemSubscription);
  }
  void fire() const {
    if (locked) MainLoop::current().post(locked);
  }
};

namespace {

using WeakWatch = std::weak_ptr<void>;

void dropWeak(gpointer data) { delete static_cast<std::weak_ptr<void>*>(data); }

// The answer to one idle-time question, tried on GNOME's monitor first, then the screen saver.
struct IdleQuestion {
  std::function<void(std::optional<double>)> done;
  GObjectPtr<GDBusConnection> bus;

  void answer(std::optional<double> seconds) {
    MainLoop::current().post([done = std::move(done), seconds] { done(seconds); });
  }
};

void screenSaverIdle(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<IdleQuestion> question(static_cast<IdleQuestion*>(data));
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  if (!reply || !g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(u)"))) return question->answer(std::nullopt);
  guint32 seconds = 0;
  g_variant_get(reply.get(), "(u)", &seconds);
  question->answer(static_cast<double>(seconds));
}

void mutterIdle(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<IdleQuestion> question(static_cast<IdleQuestion*>(data));
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  if (reply && g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(t)"))) {
    guint64 milliseconds = 0;
    g_variant_get(reply.get(), "(t)", &milliseconds);
    return question->answer(static_cast<double>(milliseconds) / 1000.0);
  }
  GDBusConnection* bus = question->bus.get();
  g_dbus_connection_call(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         "org.freedesktop.ScreenSaver", "GetSessionIdleTime", nullptr, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, screenSaverIdle, question.release());
}

}  // namespace

DBusDesktopLock::DBusDesktopLock(const std::string& sessionAddress, const std::string& systemAddress)
    : session_(desktop::messageBus(G_BUS_TYPE_SESSION, sessionAddress)),
      system_(desktop::messageBus(G_BUS_TYPE_SYSTEM, systemAddress)),
      watch_(std::make_shared<Watch>()),
      cancel_(adoptGObject(g_cancellable_new())) {
  if (session_) {
    for (const char* name : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"})
      sessionSubscriptions_.push_back(g_dbus_connection_signal_subscribe(
          session_.get(), nullptr, name, "ActiveChanged", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
          &DBusDesktopLock::screenSaverChanged, new WeakWatch(watch_), dropWeak));
  }
  if (system_) {
    watch_->system = refGObject(system_.get());
    // Before the machine sleeps: whoever opens the lid next must meet the lock.
    systemSubscriptions_.push_back(g_dbus_connection_signal_subscribe(
        system_.get(), "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
        "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &DBusDesktopLock::sleepChanged,
        new WeakWatch(watch_), dropWeak));
    // "auto": the caller's session, or the user's display session when it runs outside one.
    g_dbus_connection_call(system_.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "GetSession", g_variant_new("(s)", "auto"),
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, cancel_.get(),
                           &DBusDesktopLock::sessionFound, new WeakWatch(watch_));
  }
}

DBusDesktopLock::~DBusDesktopLock() {
  g_cancellable_cancel(cancel_.get());
  for (guint id : sessionSubscriptions_) g_dbus_connection_signal_unsubscribe(session_.get(), id);
  for (guint id : systemSubscriptions_) g_dbus_connection_signal_unsubscribe(system_.get(), id);
}

void DBusDesktopLock::watch(std::function<void()> locked) { watch_->locked = std::move(locked); }

void DBusDesktopLock::screenSaverChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                         GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean active = FALSE;
  g_variant_get(parameters, "(b)", &active);
  auto watch = std::static_pointer_cast<Watch>(static_cast<WeakWatch*>(data)->lock());
  if (active && watch) watch->fire();
}

void DBusDesktopLock::sleepChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                   GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean sleeping = FALSE;
  g_variant_get(parameters, "(b)", &sleeping);
  auto watch = std::static_pointer_cast<Watch>(static_cast<WeakWatch*>(data)->lock());
  if (!watch) return;
  if (sleeping) return watch->fire();
  MainLoop::current().post([weak = std::weak_ptr<Watch>(watch)] {
    if (auto watch = weak.lock()) watch->woke.emit();
  });
}

sigc::connection DBusDesktopLock::watchWake(std::function<void()> woke) { return watch_->woke.connect(std::move(woke)); }

void DBusDesktopLock::sessionLocked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                    GVariant*, gpointer data) {
  if (auto watch = std::static_pointer_cast<Watch>(static_cast<WeakWatch*>(data)->lock())) watch->fire();
}

void DBusDesktopLock::sessionFound(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<WeakWatch> weak(static_cast<WeakWatch*>(data));
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  auto watch = std::static_pointer_cast<Watch>(weak->lock());
  if (!reply || !watch || !watch->system) return;
  const gchar* path = nullptr;
  g_variant_get(reply.get(), "(&o)", &path);
  watch->systemSubscription = g_dbus_connection_signal_subscribe(
      watch->system.get(), "org.freedesktop.login1", "org.freedesktop.login1.Session", "Lock", path, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &DBusDesktopLock::sessionLocked, new WeakWatch(watch), dropWeak);
}

void DBusDesktopLock::idleSeconds(std::function<void(std::optional<double>)> done) {
  if (!session_) {
    MainLoop::current().post([done = std::move(done)] { done(std::nullopt); });
    return;
  }
  g_dbus_connection_call(session_.get(), "org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                         "org.gnome.Mutter.IdleMonitor", "GetIdletime", nullptr, G_VARIANT_TYPE("(t)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, mutterIdle,
                         new IdleQuestion{std::move(done), refGObject(session_.get())});
}

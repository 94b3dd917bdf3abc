/*
 * Turns bus signals into lock and wake callbacks, and asks the desktop how long the user has been
 * idle. The constructor subscribes on the session bus, then opens the system bus asynchronously;
 * from there the steps are the sleep subscription, a logind proxy, the session's path and the Lock
 * subscription. The state those late replies touch lives in a shared Watch that they reach through
 * weak pointers, so they do nothing once it has gone. An idle query keeps no state here: it
 * carries its callback along a chain of replies and ends in one posted answer.
 */
#include "platform/linux/DBusDesktopLock.h"

#include <sigc++/signal.h>

#include <string>

#include "org.freedesktop.ScreenSaver.h"
#include "org.freedesktop.login1.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "platform/linux/BusCall.h"
#include "platform/linux/SessionBus.h"

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
constexpr const char* kIdleMonitor = "org.gnome.Mutter.IdleMonitor";
// Applies to each call by itself: a monitor that times out and then a screen saver that does too
// take about 4000 ms together, besides making the proxies.
constexpr int kIdleTimeoutMs = 2000;
// Only a service already running is asked.
constexpr auto kAsk = GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS |
                                      G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START);

using IdleDone = std::function<void(std::optional<double>)>;

// Hands the result to the main loop instead of calling `done` here, so the early return without a
// session bus reaches the caller by the same route as a bus reply.
void answer(IdleDone done, std::optional<double> seconds) {
  MainLoop::current().post([done = std::move(done), seconds] { done(seconds); });
}

// The last source in the chain: a missing proxy or a failed call ends the query with nullopt. The
// service's number is passed on as seconds, with no scaling.
void askScreenSaver(GDBusConnection* bus, IdleDone done) {
  dbus::makeProxy(&quorix_bus_freedesktop_screen_saver_proxy_new, &quorix_bus_freedesktop_screen_saver_proxy_new_finish,
                  bus, kAsk, kScreenSaver, "/org/freedesktop/ScreenSaver", kScreenSaver, nullptr,
                  [done](GObjectPtr<QuorixBusFreedesktopScreenSaver> saver) {
                    if (!saver) return answer(done, std::nullopt);
                    // The enclosing callable is freed as soon as it returns, before this call
                    // answers, so the reply needs its own copy of `done`.
                    auto answered = dbus::reply([done](GObject* source, GAsyncResult* result) {
                      GError* error = nullptr;
                      guint seconds = 0;
                      const bool ok = quorix_bus_freedesktop_screen_saver_call_get_session_idle_time_finish(
                          QUORIX_BUS_FREEDESKTOP_SCREEN_SAVER(source), &seconds, result, &error);
                      dbus::failed(error, kScreenSaver, "GetSessionIdleTime");
                      answer(done, ok ? std::optional<double>(seconds) : std::nullopt);
                    });
                    quorix_bus_freedesktop_screen_saver_call_get_session_idle_time(
                        saver.get(), G_DBUS_CALL_FLAGS_NONE, kIdleTimeoutMs, nullptr, answered.callback, answered.data);
                  });
}

}  // namespace

// Must be owned by a shared_ptr before `connected` runs, because its handlers are made from
// weak_from_this().
struct DBusDesktopLock::Watch : std::enable_shared_from_this<Watch> {
  using Cause = DesktopLock::Cause;
  std::function<void(Cause)> locked;
  sigc::signal<void()> woke;
  // Null until the system bus has connected. Both ids below belong to this connection, and 0 means
  // not subscribed.
  GObjectPtr<GDBusConnection> system;
  guint sleep = 0, sessionLock = 0;

  // Without a system bus both ids are still 0, so the null connection is not used. The members
  // outlive this body, so `system` is still valid for the unsubscribing.
  ~Watch() {
    for (guint id : {sleep, sessionLock})
      if (id) g_dbus_connection_signal_unsubscribe(system.get(), id);
  }
  // The post carries a copy of the callback, so it needs nothing from this Watch when it runs.
  // With no callback set, the event is dropped.
  void fire(Cause cause) const {
    if (locked) MainLoop::current().post([locked = locked, cause] { locked(cause); });
  }
  // ActiveChanged: (true) locks.
  void turnedOn(const char*, GVariant* parameters) {
    // Reading a variant with a format that doesn't match its type is a programming error in GLib,
    // so a signal of another shape is ignored first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean on = FALSE;
    g_variant_get(parameters, "(b)", &on);
    if (on) fire(Cause::screen);
  }
  // PrepareForSleep: (true) locks, (false) is the wake.
  void sleepChanged(const char*, GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean sleeping = FALSE;
    g_variant_get(parameters, "(b)", &sleeping);
    if (sleeping) return fire(Cause::sleep);
    // Posted with a weak guard, unlike `fire`: the signal is a member, so it can be emitted only
    // while the Watch lives.
    MainLoop::current().post(guarded(weak_from_this(), [](Watch& self) { self.woke.emit(); }));
  }

  void connected(GObjectPtr<GDBusConnection> bus, GCancellable* cancel) {
    system = std::move(bus);
    // Before the machine sleeps: whoever opens the lid next must meet the lock.
    sleep = dbus::subscribe(system.get(), kLogind, kLogindManager, "PrepareForSleep", "/org/freedesktop/login1",
                            guarded(weak_from_this(), &Watch::sleepChanged));
    // This proxy serves just to ask for the session's path. If it can't be made, the sleep
    // subscription above still works.
    dbus::makeProxy(&quorix_bus_login1_manager_proxy_new, &quorix_bus_login1_manager_proxy_new_finish, system.get(),
                    kAsk, kLogind, "/org/freedesktop/login1", kLogindManager, cancel,
                    guarded(weak_from_this(), [cancel = refGObject(cancel)](Watch& self,
                                                                            GObjectPtr<QuorixBusLogin1Manager> logind) {
                      if (logind) self.askSession(logind.get(), cancel.get());
                    }));
  }
  void askSession(QuorixBusLogin1Manager* logind, GCancellable* cancel) {
    auto answered = dbus::reply(guarded(weak_from_this(), [](Watch& self, GObject* source, GAsyncResult* result) {
      GError* error = nullptr;
      gchar* path = nullptr;
      quorix_bus_login1_manager_call_get_session_finish(QUORIX_BUS_LOGIN1_MANAGER(source), &path, result, &error);
      dbus::failed(error, kLogindManager, "GetSession");
      // Takes over the returned string so that it is freed on leaving. After a failed call `path`
      // is still null, and no Lock subscription is made.
      GCharPtr owned(path);
      if (path) self.sessionFound(path);
    }));
    // "auto": the caller's session, or the user's display session when it runs outside one.
    quorix_bus_login1_manager_call_get_session(logind, "auto", G_DBUS_CALL_FLAGS_NONE, 5000, cancel, answered.callback,
                                               answered.data);
  }
  void sessionFound(const std::string& path) {
    // The object path narrows the match to this one session; without it a Lock sent to another
    // user's session would fire here too.
    sessionLock = dbus::subscribe(system.get(), kLogind, "org.freedesktop.login1.Session", "Lock", path.c_str(),
                                  guarded(weak_from_this(), [](Watch& self, const char*, GVariant*) { self.fire(Cause::screen); }));
  }
};

DBusDesktopLock::DBusDesktopLock(const std::string& sessionAddress, const std::string& systemAddress)
    : session_(desktop::messageBus(G_BUS_TYPE_SESSION, sessionAddress)),
      watch_(std::make_shared<Watch>()),
      cancel_(adoptGObject(g_cancellable_new())) {
  std::weak_ptr<Watch> weak = watch_;
  if (session_) {
    // The null sender and path let the signal come from whichever service and object the desktop
    // uses; only the interface and member are matched.
    for (const char* name : {kScreenSaver, "org.gnome.ScreenSaver"})
      sessionSubscriptions_.push_back(
          dbus::subscribe(session_.get(), nullptr, name, "ActiveChanged", nullptr, guarded(weak, &Watch::turnedOn)));
  }
  // The system bus without waiting for it (logind's signals come only after this, if at all).
  const bool own = !systemAddress.empty();
  auto connected = dbus::reply(guarded(weak, [own, cancel = refGObject(cancel_.get())](Watch& watch, GObject*,
                                                                                        GAsyncResult* result) {
    GError* error = nullptr;
    // The finish function must pair with the start chosen by the same `own` below: a given address
    // ends in new_for_address_finish, the shared bus in g_bus_get_finish.
    auto bus = adoptGObject(own ? g_dbus_connection_new_for_address_finish(result, &error)
                                : g_bus_get_finish(result, &error));
    dbus::failed(error, kLogind, "(system bus)");
    if (bus) watch.connected(std::move(bus), cancel.get());
  }));
  // Just one branch runs, so the heap callable in `connected` is handed over once and freed once.
  if (!own)
    g_bus_get(G_BUS_TYPE_SYSTEM, cancel_.get(), connected.callback, connected.data);
  else
    g_dbus_connection_new_for_address(systemAddress.c_str(),
                                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, cancel_.get(), connected.callback, connected.data);
}

DBusDesktopLock::~DBusDesktopLock() {
  // Ends the pending connection, proxy and GetSession steps; their cancelled errors are not
  // reported. The system bus subscriptions go with the Watch.
  g_cancellable_cancel(cancel_.get());
  for (guint id : sessionSubscriptions_) g_dbus_connection_signal_unsubscribe(session_.get(), id);
}

// Replaces the earlier callback, whereas `watchWake` adds a listener beside the others.
void DBusDesktopLock::watch(std::function<void(Cause)> locked) { watch_->locked = std::move(locked); }

sigc::connection DBusDesktopLock::watchWake(std::function<void()> woke) { return watch_->woke.connect(std::move(woke)); }

void DBusDesktopLock::idleSeconds(std::function<void(std::optional<double>)> done) {
  if (!session_) return answer(std::move(done), std::nullopt);
  // GNOME's monitor first, then the screen saver's.
  dbus::makeProxy(
      &quorix_bus_gnome_mutter_idle_monitor_proxy_new, &quorix_bus_gnome_mutter_idle_monitor_proxy_new_finish,
      session_.get(), kAsk, kIdleMonitor, "/org/gnome/Mutter/IdleMonitor/Core", kIdleMonitor, nullptr,
      [done = IdleDone(std::move(done)), bus = refGObject(session_.get())](
          GObjectPtr<QuorixBusGnomeMutterIdleMonitor> monitor) {
        // A proxy can be made for a name that nobody owns, so an absent monitor may show only when
        // the call below fails. Both cases lead to the screen saver.
        if (!monitor) return askScreenSaver(bus.get(), done);
        auto answered = dbus::reply([done, bus = refGObject(bus.get())](GObject* source, GAsyncResult* result) {
          GError* error = nullptr;
          guint64 milliseconds = 0;
          const bool ok = quorix_bus_gnome_mutter_idle_monitor_call_get_idletime_finish(
              QUORIX_BUS_GNOME_MUTTER_IDLE_MONITOR(source), &milliseconds, result, &error);
          dbus::failed(error, kIdleMonitor, "GetIdletime");
          // The monitor counts in milliseconds: 90500 becomes 90.5 seconds.
          if (ok) return answer(done, static_cast<double>(milliseconds) / 1000.0);
          askScreenSaver(bus.get(), done);
        });
        quorix_bus_gnome_mutter_idle_monitor_call_get_idletime(monitor.get(), G_DBUS_CALL_FLAGS_NONE, kIdleTimeoutMs,
                                                               nullptr, answered.callback, answered.data);
      });
}

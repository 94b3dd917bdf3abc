#pragma once
#include <gio/gio.h>

#include <memory>
#include <utility>

#include "platform/core/GObjectPtr.h"

// GIO's C callbacks for C++ callables, and the one way a failed D-Bus call is told. The
// callable is moved onto the heap and freed after its call (a reply) or with its connection (a
// signal). Callables that reach an owner are made with `guarded` (platform/core/Guard.h), so a
// reply that comes after its owner has gone does nothing.
namespace dbus {

// Says on standard error that `interface`.`method` failed, once for the process's life per
// interface and method; a cancelled call is no failure. Frees `error`; true when there was one.
bool failed(GError* error, const char* interface, const char* method);

struct Reply {
  GAsyncReadyCallback callback;
  gpointer data;
};
// `fn(source, result)` once, when the call answers.
template <class F>
Reply reply(F fn) {
  return {[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<F> held(static_cast<F*>(data));
            (*held)(source, result);
          },
          new F(std::move(fn))};
}

// `fn(args…)` for each emission of `signal` on `instance`, whose handler has the signature
// `void(Instance*, Args…)` (the instance and the user data left out of Args).
template <class... Args, class F>
gulong connect(gpointer instance, const char* signal, F fn) {
  auto handler = +[](gpointer, Args... args, gpointer data) { (*static_cast<F*>(data))(args...); };
  return g_signal_connect_data(instance, signal, G_CALLBACK(handler), new F(std::move(fn)),
                               [](gpointer data, GClosure*) { delete static_cast<F*>(data); }, GConnectFlags(0));
}

// `fn(interface, parameters)` for each signal that matches (a null argument matches any); `fn`
// lives as long as the subscription.
template <class F>
guint subscribe(GDBusConnection* bus, const char* sender, const char* interface, const char* member,
                const char* path, F fn) {
  return g_dbus_connection_signal_subscribe(
      bus, sender, interface, member, path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char* iface, const char*, GVariant* parameters,
         gpointer data) { (*static_cast<F*>(data))(iface, parameters); },
      new F(std::move(fn)), [](gpointer data) { delete static_cast<F*>(data); });
}

// `fn(owner)` with the unique name of `name`'s owner when it appears, and with "" when it goes
// (at once with the state it is in now); `fn` lives as long as the watch.
template <class F>
guint watchName(GDBusConnection* bus, const char* name, F fn) {
  return g_bus_watch_name_on_connection(
      bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char* owner, gpointer data) { (*static_cast<F*>(data))(owner); },
      [](GDBusConnection*, const char*, gpointer data) { (*static_cast<F*>(data))(""); }, new F(std::move(fn)),
      [](gpointer data) { delete static_cast<F*>(data); });
}

// A generated proxy made without waiting on the bus: `ready(proxy)`, null when none could be
// made. `make` and `finish` are the generated …_proxy_new and …_proxy_new_finish.
template <class T, class F>
void makeProxy(void (*make)(GDBusConnection*, GDBusProxyFlags, const gchar*, const gchar*, GCancellable*,
                            GAsyncReadyCallback, gpointer),
               T* (*finish)(GAsyncResult*, GError**), GDBusConnection* bus, GDBusProxyFlags flags, const char* name,
               const char* path, const char* interface, GCancellable* cancel, F ready) {
  auto answered = reply([finish, interface, ready = std::move(ready)](GObject*, GAsyncResult* result) mutable {
    GError* error = nullptr;
    GObjectPtr<T> proxy(finish(result, &error));
    failed(error, interface, "(proxy)");
    ready(std::move(proxy));
  });
  make(bus, flags, name, path, cancel, answered.callback, answered.data);
}

}  // namespace dbus

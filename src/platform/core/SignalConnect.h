#pragma once
#include <glib-object.h>

#include <type_traits>

// Typed GObject signal connections: `connectSignal<&Owner::handler>(emitter, "name", owner)`
// calls `owner->handler(args…)` with the signal's own arguments after the emitter, and hands a
// bool answer back as a gboolean. An owner that watches many emitters of one kind has the
// emitter passed through as well: `connectSignalWithEmitter<&Owner::handler>(emitter, "name",
// owner)` calls `owner->handler(emitter, args…)`. The owner disconnects itself (by data) before
// it goes.
template <auto Method>
struct SignalTrampoline;

template <class Owner, class R, class... Args, R (Owner::*Method)(Args...)>
struct SignalTrampoline<Method> {
  using Answer = std::conditional_t<std::is_same_v<R, bool>, gboolean, R>;
  static Answer call(gpointer, Args... args, gpointer owner) { return run(owner, args...); }
  // The emitter is the handler's first argument.
  static Answer callWithEmitter(Args... args, gpointer owner) { return run(owner, args...); }
  static Answer run(gpointer owner, Args... args) {
    if constexpr (std::is_void_v<R>)
      (static_cast<Owner*>(owner)->*Method)(args...);
    else
      return Answer((static_cast<Owner*>(owner)->*Method)(args...));
  }
};

template <auto Method, class Owner>
gulong connectSignal(gpointer emitter, const char* signal, Owner* owner) {
  return g_signal_connect(emitter, signal, G_CALLBACK(&SignalTrampoline<Method>::call), owner);
}

template <auto Method, class Owner>
gulong connectSignalWithEmitter(gpointer emitter, const char* signal, Owner* owner) {
  return g_signal_connect(emitter, signal, G_CALLBACK(&SignalTrampoline<Method>::callWithEmitter), owner);
}

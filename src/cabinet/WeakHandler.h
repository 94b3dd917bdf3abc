#pragma once
#include <webkit/webkit.h>

#include <functional>
#include <string>

// The page's script messages reach their target through this: the engine's content manager
// owns the handler and the handler holds a guarded target (see Guard.h), so the registration
// never keeps a dropped view alive and a message still in flight after it reaches nothing.
class WeakHandler {
 public:
  using Target = std::function<void(const std::string& json)>;

  // Registers `name` on the content manager, in the script world `world` only (null: the
  // page's own), and connects a handler that hands each message, as JSON text, to `target`.
  static void attach(WebKitUserContentManager* manager, const char* name, const char* world, Target target);

 private:
  explicit WeakHandler(Target target) : target_(std::move(target)) {}
  static void received(WebKitUserContentManager* manager, JSCValue* value, gpointer self);
  static void release(gpointer self, GClosure* closure);

  Target target_;
};

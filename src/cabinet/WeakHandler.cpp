#include "cabinet/WeakHandler.h"

#include "platform/core/GObjectPtr.h"

void WeakHandler::attach(WebKitUserContentManager* manager, const char* name, const char* world, Target target) {
  const std::string signal = std::string("script-message-received::") + name;
  // Connected before registering, so no message can arrive unheard.
  g_signal_connect_data(manager, signal.c_str(), G_CALLBACK(&WeakHandler::received),
                        new WeakHandler(std::move(target)), &WeakHandler::release, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(manager, name, world);
}

void WeakHandler::received(WebKitUserContentManager*, JSCValue* value, gpointer self) {
  auto& target = static_cast<WeakHandler*>(self)->target_;
  if (!target || !value) return;
  // Values JSON cannot carry (undefined, functions) give no text: not a message.
  GCharPtr json(jsc_value_to_json(value, 0));
  if (!json) return;
  target(std::string(json.get()));
}

void WeakHandler::release(gpointer self, GClosure*) { delete static_cast<WeakHandler*>(self); }

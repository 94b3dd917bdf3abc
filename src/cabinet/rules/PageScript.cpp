#include "cabinet/rules/PageScript.h"

#include "cabinet/rules/JsString.h"

namespace cabinet {

std::string pageCall(const std::string& name, const std::vector<std::string>& args) {
  std::string line = "window.quorixNative && quorixNative." + name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += ", ";
    line += jsString(args[i]);
  }
  return line + ")";
}

std::string routeScript(const std::string& route) { return "location.hash = " + jsString(route); }

namespace {

// A script expression: whether this document is at the service's origin.
std::string atOrigin(const std::string& serviceBase) {
  return "(() => { try { const o = new URL(" + jsString(serviceBase) +
         ").origin; return o !== 'null' && location.origin === o; } catch (e) { return false; } })()";
}

}  // namespace

std::string bridgePageScript(const std::string& serviceBase) {
  // Taken before any page script runs, so the page cannot turn the relay's event aside by
  // replacing what it is built from.
  return std::string(R"((() => {
  if (window.top !== window || !)") + atOrigin(serviceBase) + R"() return;
  const target = document;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Message = CustomEvent;
  const type = )" + jsString(kBridgeEvent) + R"(;
  const quorix = Object.freeze({
    postMessage(message) { dispatch.call(target, new Message(type, {detail: message})); }
  });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({messageHandlers: Object.freeze({quorix})}),
    configurable: false, writable: false, enumerable: false
  });
})();)";
}

std::string bridgeRelayScript(const std::string& serviceBase) {
  return std::string(R"((() => {
  if (window.top !== window || !)") + atOrigin(serviceBase) + R"() return;
  const handler = window.webkit.messageHandlers.quorix;
  document.addEventListener()" + jsString(kBridgeEvent) + R"(, (event) => handler.postMessage(event.detail));
})();)";
}

}  // namespace cabinet

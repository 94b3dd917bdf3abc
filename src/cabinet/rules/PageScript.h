#pragma once
#include <string>
#include <vector>

// The script lines the client evaluates in the cabinet page. Arguments are always quoted by
// jsString; the page's own object `window.quorixNative` is never assumed to exist.
namespace cabinet {

// "window.quorixNative && quorixNative.<name>(<args quoted, joined by ", ">)"
std::string pageCall(const std::string& name, const std::vector<std::string>& args);
// "location.hash = <route quoted>"
std::string routeScript(const std::string& route);
// Lets the page lay itself out again after a zoom change.
inline constexpr const char* kResizeScript = "window.dispatchEvent(new Event('resize'))";

// The bridge. The "quorix" handler lives only in a script world of the client's own, which no
// page script can see. In the top frame, and only while that frame is at the service's
// origin, a relay in that world passes on what the page posts to
// window.webkit.messageHandlers.quorix; any other frame (another origin, data:, a sandboxed
// or srcdoc frame) has no such object, and the top document's events are out of its reach.
inline constexpr const char* kBridgeWorld = "quorix-bridge";
inline constexpr const char* kBridgeEvent = "quorix-bridge-message";
// Page world, top frame at the origin of `serviceBase`, at document start:
// window.webkit.messageHandlers.quorix.postMessage hands its argument to the relay as the
// detail of a document event.
std::string bridgePageScript(const std::string& serviceBase);
// The bridge world, top frame, at document start: relays those events to the handler while the
// document's origin is the origin of `serviceBase` (scheme, host and port).
std::string bridgeRelayScript(const std::string& serviceBase);

}  // namespace cabinet

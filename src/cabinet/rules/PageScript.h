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

}  // namespace cabinet

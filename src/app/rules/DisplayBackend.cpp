#include "app/rules/DisplayBackend.h"

namespace shell {

namespace {
bool given(const char* value) { return value && *value; }
}  // namespace

std::optional<std::string> allowedBackends(const char* gdkBackend, const char* x11Display) {
  if (given(gdkBackend)) return std::nullopt;
  // X11 first; should its server not answer, whatever else the session has.
  if (given(x11Display)) return "x11,*";
  return std::nullopt;
}

std::string launchToken(const char* desktopStartupId, const char* xdgActivationToken) {
  if (given(desktopStartupId)) return desktopStartupId;
  if (given(xdgActivationToken)) return xdgActivationToken;
  return "";
}

}  // namespace shell

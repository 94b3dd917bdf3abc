#pragma once
#include <optional>
#include <string>

// Which window system GTK opens. The popup's corner placement, keep-above, skip-taskbar and
// urgency exist only on X11, so where a session offers both (a Wayland session with XWayland)
// the client runs on X11; a Wayland-only session gets Wayland.
namespace shell {

// The backends GDK may open, best first, for gdk_set_allowed_backends; nothing leaves GDK its
// own order. `gdkBackend` and `x11Display` are the environment's GDK_BACKEND and DISPLAY (null
// or empty when unset). The user's GDK_BACKEND always wins.
std::optional<std::string> allowedBackends(const char* gdkBackend, const char* x11Display);

// The token of the user's action that a launcher hands a launch: the startup notification id
// (DESKTOP_STARTUP_ID) or, from launchers that give only that, the xdg-activation token
// (XDG_ACTIVATION_TOKEN). Empty when there is none.
std::string launchToken(const char* desktopStartupId, const char* xdgActivationToken);

}  // namespace shell

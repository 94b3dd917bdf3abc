#pragma once
#include <gtkmm/window.h>

#include <string>

// Startup notification (X11) and xdg-activation (Wayland): a launcher or a notification that
// brings the window forward hands over a token of the user's action, and the desktop gives the
// window the focus for it instead of only flashing it.
namespace desktop {

// The token of the activation being handled (a second launch, an action activated over the
// bus): GTK keeps the latest one on the display. Empty when it brought none.
std::string activationToken();
// Keeps `token` (from a notification the operator clicked) as the one of the activation being
// handled, for the next activationToken().
void adoptActivationToken(const std::string& token);
// Brings the window forward with `token`, or as a plain present when it is empty.
void presentWithToken(Gtk::Window& window, const std::string& token);
// For a click the user made just now elsewhere (the status icon in a panel): out of its
// minimized state, raised and focused. On X11 with the X server's present time, which stands
// for the click and gets past the window manager's focus-stealing prevention where an older
// launch's token would not; elsewhere with `token` (the panel's, on Wayland).
void bringForward(Gtk::Window& window, const std::string& token);

}  // namespace desktop

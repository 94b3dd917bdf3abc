#pragma once
#include <gtkmm/window.h>

#include <optional>

// What GTK 4 leaves to the window system: placement, keeping a window above, urgency.
// Everything here does nothing outside X11 (on Wayland the compositor decides).
namespace x11 {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

bool isX11(Gtk::Window& window);
// A small floating window: above the others, on every workspace, out of the task bar, and not
// given the keyboard when it appears. Call once the window is realized.
void makeFloatingPanel(Gtk::Window& window);
// Moves a mapped or unmapped window to a position on the screen.
void moveTo(Gtk::Window& window, int x, int y);
// The usable area (without panels and docks) of the monitor showing `reference`, or of the
// first monitor; nothing when there is no monitor.
std::optional<Rect> workArea(Gtk::Window* reference);
// Asks the window manager to draw attention to the window.
void setUrgent(Gtk::Window& window, bool urgent);

}  // namespace x11

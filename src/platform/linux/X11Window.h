#pragma once
#include <gtkmm/window.h>

#include <optional>
#include <vector>

#include "platform/core/WindowSystem.h"

// What GTK 4 leaves to the window system: placement, keeping a window above, urgency.
// Everything here does nothing outside X11 (on Wayland the compositor decides). Places and
// sizes are logical pixels, as GTK counts them; the X server's device pixels (GDK_SCALE) stay
// in here.
namespace x11 {

using Rect = WindowSystem::Rect;
using Point = WindowSystem::Point;
using Extents = WindowSystem::Extents;  // the window manager's frame around a window

bool isX11(Gtk::Window& window);
// A small floating window: above the others, on every workspace, out of the task bar, and not
// given the keyboard when it appears. Call once the window is realized.
void makeFloatingPanel(Gtk::Window& window);
// Moves a mapped or unmapped window so that its frame's top-left corner is at x, y.
void moveTo(Gtk::Window& window, int x, int y);
// Asks the window manager for a new place (of the frame) and size (of the window inside it).
void moveResize(Gtk::Window& window, int x, int y, int width, int height);
// Where the window's frame is on the screen, while the window is shown.
std::optional<Point> framePosition(Gtk::Window& window);
// The frame the window manager puts around the window. While the window is not shown the
// manager is asked for its estimate, waiting a moment for the answer; nothing when there is
// none (no manager, or one that draws no frame for us).
std::optional<Extents> frameExtents(Gtk::Window& window);
// Sends the request for the frame of a realized, never shown window; frameExtents() then only
// waits for an answer not yet come.
void askFrameExtents(Gtk::Window& window);
// The usable area (without panels and docks) of the monitor showing `reference`, or of the
// first monitor; nothing when there is no monitor.
std::optional<Rect> workArea(Gtk::Window* reference);
// The usable areas of all monitors, the primary first (on Wayland the monitors' whole areas).
std::vector<Rect> workAreas();

// Asks the window manager to draw attention to the window.
void setUrgent(Gtk::Window& window, bool urgent);

// Shows a window made by makeFloatingPanel at a position in logical pixels. GTK rewrites a
// window's states as it maps it; here the panel's states and position are in place before the
// window manager looks at the map, and asked for again when the window is already up.
void showFloatingPanel(Gtk::Window& window, int x, int y);
// The class part of WM_CLASS of the windows made from now on (the instance is the program name).
void setProgramClass(const char* programClass);

}  // namespace x11

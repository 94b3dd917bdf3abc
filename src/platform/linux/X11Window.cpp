#include "platform/linux/X11Window.h"

#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <vector>

#include "platform/core/GObjectPtr.h"

namespace x11 {

namespace {

GdkSurface* surfaceOf(Gtk::Window& window) {
  auto native = GTK_NATIVE(window.gobj());
  return native ? gtk_native_get_surface(native) : nullptr;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

}  // namespace

bool isX11(Gtk::Window& window) {
  GdkSurface* surface = surfaceOf(window);
  return surface && GDK_IS_X11_SURFACE(surface);
}

void makeFloatingPanel(Gtk::Window& window) {
  GdkSurface* surface = surfaceOf(window);
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
  Display* display = GDK_SURFACE_XDISPLAY(surface);
  Window xid = GDK_SURFACE_XID(surface);

  // Read by the window manager when the window is mapped.
  std::vector<Atom> states = {atom(display, "_NET_WM_STATE_ABOVE"), atom(display, "_NET_WM_STATE_STICKY"),
                              atom(display, "_NET_WM_STATE_SKIP_TASKBAR"),
                              atom(display, "_NET_WM_STATE_SKIP_PAGER")};
  XChangeProperty(display, xid, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
  Atom type = atom(display, "_NET_WM_WINDOW_TYPE_UTILITY");
  XChangeProperty(display, xid, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  unsigned long allDesktops = 0xFFFFFFFF;
  XChangeProperty(display, xid, atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&allDesktops), 1);
  gdk_x11_surface_set_skip_taskbar_hint(surface, TRUE);
  gdk_x11_surface_set_skip_pager_hint(surface, TRUE);
  // A user time of 0 tells the window manager not to focus the window when it appears.
  gdk_x11_surface_set_user_time(surface, 0);
}

void moveTo(Gtk::Window& window, int x, int y) {
  GdkSurface* surface = surfaceOf(window);
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
  Display* display = GDK_SURFACE_XDISPLAY(surface);
  Window xid = GDK_SURFACE_XID(surface);
  // A position the user asked for: window managers keep it when mapping.
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display, xid, &hints, &supplied);
  hints.flags |= USPosition | PPosition;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(display, xid, &hints);
  XMoveWindow(display, xid, x, y);
  XFlush(display);
}

std::optional<Rect> workArea(Gtk::Window* reference) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = nullptr;
  if (reference) {
    if (GdkSurface* surface = surfaceOf(*reference)) monitor = gdk_display_get_monitor_at_surface(display, surface);
  }
  GListModel* monitors = gdk_display_get_monitors(display);
  GObjectPtr<GdkMonitor> first;
  if (!monitor && g_list_model_get_n_items(monitors) > 0) {
    first = adoptGObject(GDK_MONITOR(g_list_model_get_item(monitors, 0)));
    monitor = first.get();
  }
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  if (GDK_IS_X11_MONITOR(monitor))
    gdk_x11_monitor_get_workarea(monitor, &area);
  else
    gdk_monitor_get_geometry(monitor, &area);
  return Rect{area.x, area.y, area.width, area.height};
}

void setUrgent(Gtk::Window& window, bool urgent) {
  GdkSurface* surface = surfaceOf(window);
  if (surface && GDK_IS_X11_SURFACE(surface)) gdk_x11_surface_set_urgency_hint(surface, urgent);
}

}  // namespace x11

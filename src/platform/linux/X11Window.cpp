#include "platform/linux/X11Window.h"

#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/GObjectPtr.h"

// GTK 4.18 deprecates the X11 backend's own calls as a whole, without replacements: this file
// is where the client needs exactly them (placement, hints, urgency), on every GTK 4.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace x11 {

namespace {

GdkSurface* surfaceOf(Gtk::Window& window) {
  auto native = GTK_NATIVE(window.gobj());
  return native ? gtk_native_get_surface(native) : nullptr;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Device pixels per logical pixel (GDK_SCALE).
int scaleOf(GdkSurface* surface) { return std::max(1, gdk_surface_get_scale_factor(surface)); }

GdkSurface* x11SurfaceOf(Gtk::Window& window) {
  GdkSurface* surface = surfaceOf(window);
  return surface && GDK_IS_X11_SURFACE(surface) ? surface : nullptr;
}

// The user asked for this place: window managers keep it when mapping. Device pixels.
void requestPosition(Display* display, Window xid, int x, int y) {
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display, xid, &hints, &supplied);
  hints.flags |= USPosition | PPosition;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(display, xid, &hints);
}

void writeFloatingStates(Display* display, Window xid) {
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
}

// How a mapped window asks the window manager for a change of its states or desktop.
void askWindowManager(Display* display, Window xid, const char* message, long a, long b, long c) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid;
  event.xclient.message_type = atom(display, message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = a;
  event.xclient.data.l[1] = b;
  event.xclient.data.l[2] = c;
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool readFrameExtents(Display* display, Window xid, long* values = nullptr) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(display, xid, atom(display, "_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL,
                                  &type, &format, &count, &after, &data) == Success &&
               data && type == XA_CARDINAL && format == 32 && count == 4;
  if (found && values) std::copy_n(reinterpret_cast<const long*>(data), 4, values);
  if (data) XFree(data);
  return found;
}

// _NET_REQUEST_FRAME_EXTENTS: the manager sets the property on the unshown window.
bool sendFrameExtentsRequest(GdkDisplay* gdkDisplay, Display* display, Window xid) {
  if (!gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(gdkDisplay), "_NET_REQUEST_FRAME_EXTENTS"))
    return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xid;
  request.xclient.message_type = atom(display, "_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  return true;
}

// The wait for the answer is one round trip to the manager, bounded for one that never answers.
void waitForFrameExtents(Display* display, Window xid) {
  const Atom extents = atom(display, "_NET_FRAME_EXTENTS");
  auto answered = [&] {
    XEvent event;
    // Only the answer is taken from the queue; every other event stays for GTK.
    struct Wanted {
      Window xid;
      Atom extents;
    } wanted{xid, extents};
    return XCheckIfEvent(
               display, &event,
               [](Display*, XEvent* e, XPointer arg) -> Bool {
                 auto* w = reinterpret_cast<Wanted*>(arg);
                 // A deletion left by an earlier unmapping is no answer.
                 return e->type == PropertyNotify && e->xproperty.window == w->xid &&
                        e->xproperty.atom == w->extents && e->xproperty.state == PropertyNewValue;
               },
               reinterpret_cast<XPointer>(&wanted)) == True;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (!answered()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left.count()));
  }
}

Rect areaOf(GdkMonitor* monitor) {
  GdkRectangle area{};
  // Both give logical pixels: GDK has already divided _NET_WORKAREA by the scale.
  if (GDK_IS_X11_MONITOR(monitor))
    gdk_x11_monitor_get_workarea(monitor, &area);
  else
    gdk_monitor_get_geometry(monitor, &area);
  return Rect{area.x, area.y, area.width, area.height};
}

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
  writeFloatingStates(display, xid);
  gdk_x11_surface_set_skip_taskbar_hint(surface, TRUE);
  gdk_x11_surface_set_skip_pager_hint(surface, TRUE);
  // A user time of 0 tells the window manager not to focus the window when it appears.
  gdk_x11_surface_set_user_time(surface, 0);
}

void moveTo(Gtk::Window& window, int x, int y) {
  GdkSurface* surface = x11SurfaceOf(window);
  if (!surface) return;
  Display* display = GDK_SURFACE_XDISPLAY(surface);
  Window xid = GDK_SURFACE_XID(surface);
  const int scale = scaleOf(surface);
  requestPosition(display, xid, x * scale, y * scale);
  XMoveWindow(display, xid, x * scale, y * scale);
  XFlush(display);
}

void moveResize(Gtk::Window& window, int x, int y, int width, int height) {
  GdkSurface* surface = x11SurfaceOf(window);
  if (!surface || width <= 0 || height <= 0) return;
  Display* display = GDK_SURFACE_XDISPLAY(surface);
  Window xid = GDK_SURFACE_XID(surface);
  const int scale = scaleOf(surface);
  requestPosition(display, xid, x * scale, y * scale);
  XMoveResizeWindow(display, xid, x * scale, y * scale, static_cast<unsigned>(width * scale),
                    static_cast<unsigned>(height * scale));
  XFlush(display);
}

std::optional<Point> framePosition(Gtk::Window& window) {
  GdkSurface* surface = x11SurfaceOf(window);
  if (!surface) return std::nullopt;
  Display* display = GDK_SURFACE_XDISPLAY(surface);
  Window xid = GDK_SURFACE_XID(surface);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xid, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
  // The frame is the window manager's window holding ours: the ancestor right below the root.
  Window frame = xid;
  for (int depth = 0; depth < 16; ++depth) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, frame, &root, &parent, &children, &count)) return std::nullopt;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    frame = parent;
  }
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, frame, &root, &x, &y, &width, &height, &border, &depth)) return std::nullopt;
  const double scale = scaleOf(surface);
  return Point{static_cast<int>(std::lround(x / scale)), static_cast<int>(std::lround(y / scale))};
}

namespace {
constexpr const char* kAsked = "quorix-frame-extents-asked";
}

void askFrameExtents(Gtk::Window& window) {
  GdkSurface* surface = x11SurfaceOf(window);
  if (!surface) return;
  if (sendFrameExtentsRequest(gdk_surface_get_display(surface), GDK_SURFACE_XDISPLAY(surface), GDK_SURFACE_XID(surface)))
    g_object_set_data(G_OBJECT(surface), kAsked, GINT_TO_POINTER(1));
}

std::optional<Extents> frameExtents(Gtk::Window& window) {
  GdkSurface* surface = x11SurfaceOf(window);
  if (!surface) return std::nullopt;
  Display* display = GDK_SURFACE_XDISPLAY(surface);
  const Window xid = GDK_SURFACE_XID(surface);
  const bool asked = g_object_get_data(G_OBJECT(surface), kAsked) != nullptr;
  g_object_set_data(G_OBJECT(surface), kAsked, nullptr);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xid, &attributes) || attributes.map_state != IsViewable) {
    // Asked ahead, the window never shown: a property there is the answer; else it is on its way.
    if (asked) {
      if (!readFrameExtents(display, xid)) waitForFrameExtents(display, xid);
    } else if (sendFrameExtentsRequest(gdk_surface_get_display(surface), display, xid)) {
      // On a window not shown the property may be left from its last showing: ask anew.
      waitForFrameExtents(display, xid);
    }
  }
  long values[4] = {};
  if (!readFrameExtents(display, GDK_SURFACE_XID(surface), values)) return std::nullopt;
  const int scale = scaleOf(surface);
  // Rounded up: the whole frame must fit.
  auto logical = [&](long device) { return static_cast<int>((std::max(0L, device) + scale - 1) / scale); };
  return Extents{logical(values[0]), logical(values[1]), logical(values[2]), logical(values[3])};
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
  return areaOf(monitor);
}

std::vector<Rect> workAreas() {
  std::vector<Rect> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  GdkMonitor* primary = GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_primary_monitor(display) : nullptr;
  if (primary) out.push_back(areaOf(primary));
  GListModel* monitors = gdk_display_get_monitors(display);
  for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
    auto monitor = adoptGObject(GDK_MONITOR(g_list_model_get_item(monitors, i)));
    if (monitor.get() != primary) out.push_back(areaOf(monitor.get()));
  }
  return out;
}


void setUrgent(Gtk::Window& window, bool urgent) {
  GdkSurface* surface = surfaceOf(window);
  if (surface && GDK_IS_X11_SURFACE(surface)) gdk_x11_surface_set_urgency_hint(surface, urgent);
}

void showFloatingPanel(Gtk::Window& window, int x, int y) {
  GdkSurface* surface = surfaceOf(window);
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return window.set_visible(true);
  Display* display = GDK_SURFACE_XDISPLAY(surface);
  Window xid = GDK_SURFACE_XID(surface);
  const int scale = scaleOf(surface);
  // Nothing else is served while the server is held, so the window manager reads the map
  // request's properties only once ours have replaced the ones GTK writes while mapping.
  XGrabServer(display);
  window.set_visible(true);
  writeFloatingStates(display, xid);
  requestPosition(display, xid, x * scale, y * scale);
  XMoveWindow(display, xid, x * scale, y * scale);
  XUngrabServer(display);
  // Asked again of the window manager, which handles these after the map request: a window
  // already up keeps them, and so does one whose map the window manager saw early.
  constexpr long add = 1;
  askWindowManager(display, xid, "_NET_WM_STATE", add, atom(display, "_NET_WM_STATE_ABOVE"),
                   atom(display, "_NET_WM_STATE_STICKY"));
  askWindowManager(display, xid, "_NET_WM_DESKTOP", 0xFFFFFFFF, 0, 0);
  XFlush(display);
}

void setProgramClass(const char* programClass) {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_program_class(display, programClass);
}

}  // namespace x11

G_GNUC_END_IGNORE_DEPRECATIONS

#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class Window;
class Widget;
}  // namespace Gtk
typedef struct _GdkTexture GdkTexture;

// What GTK 4 leaves to the window system: placement, keeping a window above, urgency, bringing
// a window forward with the user's action, and pictures of what is drawn. Places and sizes are
// logical pixels, as GTK counts them. Where the window system decides for itself (Wayland) the
// placing calls do nothing. The process has one, installed by main(); until then (and in tests
// without a display) one that does nothing at all.
class WindowSystem {
 public:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Point {
    int x = 0, y = 0;
  };
  // The window manager's frame around a window.
  struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
  };

  virtual ~WindowSystem() = default;

  // Whether windows are placed by the client (X11) rather than by the compositor.
  virtual bool placesWindows(Gtk::Window&) { return false; }
  // A small floating window: above the others, on every workspace, out of the task bar, and not
  // given the keyboard when it appears. Call once the window is realized.
  virtual void makeFloatingPanel(Gtk::Window&) {}
  // Shows a window made by makeFloatingPanel with its frame's top-left corner at x, y.
  virtual void showFloatingPanel(Gtk::Window&, int /*x*/, int /*y*/) {}
  // Moves a mapped or unmapped window so that its frame's top-left corner is at x, y.
  virtual void moveTo(Gtk::Window&, int /*x*/, int /*y*/) {}
  // A new place (of the frame) and size (of the window inside it).
  virtual void moveResize(Gtk::Window&, int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
  // Where the window's frame is on the screen, while the window is shown.
  virtual std::optional<Point> framePosition(Gtk::Window&) { return std::nullopt; }
  // The frame the window manager puts around the window; nothing when it draws none.
  virtual std::optional<Extents> frameExtents(Gtk::Window&) { return std::nullopt; }
  // Asks the window manager for the frame of a realized window never shown, without waiting:
  // the next frameExtents() takes the answer.
  virtual void askFrameExtents(Gtk::Window&) {}
  // The usable area of the monitor showing `reference` (or the first one); of all monitors, the
  // primary first.
  virtual std::optional<Rect> workArea(Gtk::Window* /*reference*/) { return std::nullopt; }
  virtual std::vector<Rect> workAreas() { return {}; }
  // Asks the window manager to draw attention to the window.
  virtual void setUrgent(Gtk::Window&, bool) {}

  // The token of the user's action that brought the client forward (a second launch, a
  // notification's click); empty when there is none.
  virtual std::string activationToken() { return {}; }
  // Brings the window forward with `token`, or as a plain present when it is empty.
  virtual void presentWithToken(Gtk::Window&, const std::string& /*token*/) {}
  // For a click the user made just now elsewhere (the status icon in a panel).
  virtual void bringForward(Gtk::Window&, const std::string& /*token*/) {}

  // The widget as it is drawn now, or a texture, as PNG bytes; nothing while it has no size.
  virtual std::optional<std::string> picture(Gtk::Widget&) { return std::nullopt; }
  virtual std::optional<std::string> picture(GdkTexture*) { return std::nullopt; }

  static WindowSystem& current();
  static void install(std::shared_ptr<WindowSystem> windows);
};

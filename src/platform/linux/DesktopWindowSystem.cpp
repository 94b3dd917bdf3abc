/*
 * Forwards each window system request to the helper that implements it and keeps no state of its
 * own. Placement, frame geometry, work areas and urgency go to the x11 functions, focus and
 * activation tokens to the desktop functions, and pictures to widgetpicture. Arguments and results
 * pass through unchanged, so an empty optional from a helper reaches the caller as it is.
 */
#include "platform/linux/DesktopWindowSystem.h"

#include "platform/linux/WidgetPicture.h"
#include "platform/linux/WindowActivation.h"
#include "platform/linux/X11Window.h"

bool DesktopWindowSystem::placesWindows(Gtk::Window& window) { return x11::isX11(window); }
void DesktopWindowSystem::makeFloatingPanel(Gtk::Window& window) { x11::makeFloatingPanel(window); }
void DesktopWindowSystem::showFloatingPanel(Gtk::Window& window, int x, int y) { x11::showFloatingPanel(window, x, y); }
void DesktopWindowSystem::moveTo(Gtk::Window& window, int x, int y) { x11::moveTo(window, x, y); }
void DesktopWindowSystem::moveResize(Gtk::Window& window, int x, int y, int width, int height) {
  x11::moveResize(window, x, y, width, height);
}

std::optional<WindowSystem::Point> DesktopWindowSystem::framePosition(Gtk::Window& window) {
  return x11::framePosition(window);
}
std::optional<WindowSystem::Extents> DesktopWindowSystem::frameExtents(Gtk::Window& window) {
  return x11::frameExtents(window);
}
void DesktopWindowSystem::askFrameExtents(Gtk::Window& window) { x11::askFrameExtents(window); }
// `reference` is a pointer and is handed on unchecked, so null is x11::workArea's to deal with.
std::optional<WindowSystem::Rect> DesktopWindowSystem::workArea(Gtk::Window* reference) {
  return x11::workArea(reference);
}
std::vector<WindowSystem::Rect> DesktopWindowSystem::workAreas() { return x11::workAreas(); }

void DesktopWindowSystem::setUrgent(Gtk::Window& window, bool urgent) { x11::setUrgent(window, urgent); }
// The namespace is needed here: inside the member, a plain activationToken() would find the member
// itself and recurse without end.
std::string DesktopWindowSystem::activationToken() { return desktop::activationToken(); }
void DesktopWindowSystem::presentWithToken(Gtk::Window& window, const std::string& token) {
  desktop::presentWithToken(window, token);
}
void DesktopWindowSystem::bringForward(Gtk::Window& window, const std::string& token) {
  desktop::bringForward(window, token);
}
std::optional<std::string> DesktopWindowSystem::picture(Gtk::Widget& widget) { return widgetpicture::png(widget); }
std::optional<std::string> DesktopWindowSystem::picture(GdkTexture* texture) { return widgetpicture::png(texture); }

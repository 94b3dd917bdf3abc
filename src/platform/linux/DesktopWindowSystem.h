#pragma once
#include "platform/core/WindowSystem.h"

// The window system of a Linux desktop: X11 calls where GTK 4 offers none (platform/linux/
// X11Window.h), startup notification and xdg-activation (WindowActivation.h), GSK's renderer
// for pictures (WidgetPicture.h).
class DesktopWindowSystem : public WindowSystem {
 public:
  bool placesWindows(Gtk::Window& window) override;
  void makeFloatingPanel(Gtk::Window& window) override;
  void showFloatingPanel(Gtk::Window& window, int x, int y) override;
  void moveTo(Gtk::Window& window, int x, int y) override;
  void moveResize(Gtk::Window& window, int x, int y, int width, int height) override;
  std::optional<Point> framePosition(Gtk::Window& window) override;
  std::optional<Extents> frameExtents(Gtk::Window& window) override;
  void askFrameExtents(Gtk::Window& window) override;
  std::optional<Rect> workArea(Gtk::Window* reference) override;
  std::vector<Rect> workAreas() override;
  void setUrgent(Gtk::Window& window, bool urgent) override;
  std::string activationToken() override;
  void presentWithToken(Gtk::Window& window, const std::string& token) override;
  void bringForward(Gtk::Window& window, const std::string& token) override;
  std::optional<std::string> picture(Gtk::Widget& widget) override;
  std::optional<std::string> picture(GdkTexture* texture) override;
};

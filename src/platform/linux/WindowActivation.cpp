#include "platform/linux/WindowActivation.h"

#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include "platform/core/StartupId.h"

// The display-wide startup ids and presenting with the action's time are deprecated from GTK
// 4.10 to 4.18 without a replacement that works for a window not yet shown or carries the
// time to an X11 window manager's focus-stealing prevention; they work on every GTK 4.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace desktop {

std::string activationToken() {
  GdkDisplay* display = gdk_display_get_default();
  const char* token = nullptr;
  if (display && GDK_IS_X11_DISPLAY(display)) token = gdk_x11_display_get_startup_notification_id(display);
  if (display && GDK_IS_WAYLAND_DISPLAY(display)) token = gdk_wayland_display_get_startup_notification_id(display);
  return token ? token : "";
}

void adoptActivationToken(const std::string& token) {
  GdkDisplay* display = gdk_display_get_default();
  if (token.empty() || !display) return;
  if (GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_startup_notification_id(display, token.c_str());
  if (GDK_IS_WAYLAND_DISPLAY(display)) gdk_wayland_display_set_startup_notification_id(display, token.c_str());
}

void presentWithToken(Gtk::Window& window, const std::string& token) {
  GdkDisplay* display = window.get_display() ? window.get_display()->gobj() : nullptr;
  if (token.empty() || !display) return window.present();
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    // Used, and then dropped, by the next focus request of a window on this display.
    gdk_wayland_display_set_startup_notification_id(display, token.c_str());
    return window.present();
  }
  // X11: ends the launch feedback and gives the window the action's time, so the window
  // manager's focus-stealing prevention lets it take the focus.
  gtk_window_set_startup_id(window.gobj(), token.c_str());
  const std::uint32_t time = startupid::time(token);
  gtk_window_present_with_time(window.gobj(), time ? time : GDK_CURRENT_TIME);
}

void bringForward(Gtk::Window& window, const std::string& token) {
  GdkDisplay* display = window.get_display() ? window.get_display()->gobj() : nullptr;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
  if (surface && GDK_IS_TOPLEVEL(surface) &&
      (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED))
    window.unminimize();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return presentWithToken(window, token);
  gtk_widget_realize(GTK_WIDGET(window.gobj()));
  surface = gtk_native_get_surface(GTK_NATIVE(window.gobj()));
  const std::uint32_t now = surface ? gdk_x11_get_server_time(surface) : 0;
  gtk_window_present_with_time(window.gobj(), now ? now : GDK_CURRENT_TIME);
}

}  // namespace desktop

G_GNUC_END_IGNORE_DEPRECATIONS

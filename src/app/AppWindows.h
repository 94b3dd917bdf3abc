#pragma once
#include <giomm/listmodel.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>

// Keeps the process's windows in the application while they are shown, so that the menu's
// accelerators (Ctrl+Q above all) work in each of them: in the main window however often it was
// hidden, in the popup, in an alert. gtkmm takes a window out of its application whenever it is
// hidden, and GTK only gives a window the application's accelerators while it belongs to it.
class AppWindows {
 public:
  // From now on every window the process makes joins `app` (once it is registered).
  explicit AppWindows(Glib::RefPtr<Gtk::Application> app);
  ~AppWindows();
  AppWindows(const AppWindows&) = delete;
  AppWindows& operator=(const AppWindows&) = delete;

  // `window` belongs to `app` now (when registered) and again each time it is shown.
  static void keep(Gtk::Window& window, const Glib::RefPtr<Gtk::Application>& app);
  static void keep(GtkWindow* window, GtkApplication* app);

 private:
  void added(guint position, guint count);

  Glib::RefPtr<Gtk::Application> app_;
  Glib::RefPtr<Gio::ListModel> toplevels_;
  sigc::connection watch_;
};

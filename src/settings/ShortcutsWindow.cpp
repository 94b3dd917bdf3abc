#include "settings/ShortcutsWindow.h"

#include <gtkmm/builder.h>

#include "ui/Resources.h"

std::unique_ptr<Gtk::Window> makeShortcutsWindow(Gtk::Window* parent) {
  auto builder = Gtk::Builder::create_from_resource(ui::resources::path("ui/shortcuts.ui"));
  // A window from a builder is the caller's to delete.
  std::unique_ptr<Gtk::Window> window(builder->get_widget<Gtk::Window>("shortcuts"));
  if (!window) g_error("shortcuts.ui has no window");
  window->set_hide_on_close(true);
  if (parent) window->set_transient_for(*parent);
  return window;
}

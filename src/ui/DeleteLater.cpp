#include "ui/DeleteLater.h"

#include <glibmm/main.h>

namespace ui {

// At idle priority, after GTK's own pending work on the widget (a closing window's included).
void deleteLater(std::unique_ptr<Gtk::Widget> widget) {
  if (!widget) return;
  std::shared_ptr<Gtk::Widget> held(std::move(widget));
  Glib::signal_idle().connect_once([held] {});
}

}  // namespace ui

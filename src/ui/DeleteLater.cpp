#include "ui/DeleteLater.h"

#include "platform/core/MainLoop.h"

namespace ui {

// At idle priority, after GTK's own pending work on the widget (a closing window's included).
void deleteLater(std::unique_ptr<Gtk::Widget> widget) {
  if (!widget) return;
  std::shared_ptr<Gtk::Widget> held(std::move(widget));
  MainLoop::current().postIdle([held] {});
}

}  // namespace ui

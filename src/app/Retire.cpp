/*
 * Moves the widget into a posted task whose destruction frees it.
 */
#include "app/Retire.h"

#include "platform/core/MainLoop.h"

void retire(std::unique_ptr<Gtk::Widget> widget) {
  if (!widget) return;
  std::shared_ptr<Gtk::Widget> held(std::move(widget));
  MainLoop::current().post([held] {});
}

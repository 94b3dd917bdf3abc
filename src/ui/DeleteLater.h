#pragma once
#include <gtkmm/widget.h>

#include <memory>

namespace ui {

// Drops a widget on the next turn of the main loop: the one whose signal led here may still be
// running its handler.
void deleteLater(std::unique_ptr<Gtk::Widget> widget);

}  // namespace ui

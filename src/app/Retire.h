#pragma once
#include <gtkmm/widget.h>

#include <memory>

// Drops a widget on the next turn of the loop: the one whose signal led to its removal may
// still be running its handler.
void retire(std::unique_ptr<Gtk::Widget> widget);

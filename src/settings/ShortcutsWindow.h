#pragma once
#include <gtkmm/window.h>

#include <memory>

// «Сочетания клавиш»: GTK's shortcuts window from its template, over `parent`. The caller keeps
// it; closing hides it.
std::unique_ptr<Gtk::Window> makeShortcutsWindow(Gtk::Window* parent);

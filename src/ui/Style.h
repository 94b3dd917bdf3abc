#pragma once
#include <string>

#include "ui/rules/FieldState.h"
#include "ui/rules/Palette.h"

namespace Gtk {
class Widget;
}

namespace ui {

// Sets up the kit for the process: registers the fonts (first, before any screen is built),
// then installs the client's one stylesheet for the default display. Runs once.
void installStyle();

// The stylesheet: the palette as @define-color, every screen's classes and the footer's.
std::string stylesheet();

// The class that draws a widget's text in a palette colour ("quorix-c-ink", …).
std::string colorClass(Color color);

// The classes "quorix-ok" and "quorix-error" that colour a field's border by its state (the
// theme's own "error" class would also turn the text red).
void setStateClass(Gtk::Widget& widget, FieldState state);

}  // namespace ui

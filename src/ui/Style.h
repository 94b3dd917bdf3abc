#pragma once
#include <string>

#include "ui/rules/FieldState.h"
#include "ui/rules/Palette.h"

namespace Gtk {
class Widget;
}

namespace ui {

// Sets up the kit for the process: registers the fonts (first, before any screen is built),
// then installs the client's stylesheet for the default display: the screens' rules from the
// resource bundle's style.css, then kitCss(). Runs once.
void installStyle();

// What the desktop asks for now: high contrast by GNOME's accessibility setting or a
// high-contrast theme. installStyle() follows its changes while the client runs.
Contrast desktopContrast();

// The rules made from the code's constants: the palette as @define-color, a class per
// colour and the text classes behind setFont; for the desktop's contrast, or for the one given.
std::string kitCss();
std::string kitCss(Contrast contrast);

// The class that draws a widget's text in a palette colour ("quorix-c-ink", …).
std::string colorClass(Color color);

// The classes "quorix-ok" and "quorix-error" that colour a field's border by its state (the
// theme's own "error" class would also turn the text red).
void setStateClass(Gtk::Widget& widget, FieldState state);

}  // namespace ui

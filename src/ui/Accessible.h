#pragma once
#include <gtkmm/widget.h>

#include <string>

namespace ui::a11y {

// What a screen reader says for a control: its name, and the longer text a sighted operator
// reads next to it.
void name(Gtk::Widget& widget, const std::string& text);
void describe(Gtk::Widget& widget, const std::string& text);
// The control is named by the text of another widget (a title, a label beside it).
void labelledBy(Gtk::Widget& widget, Gtk::Widget& label);
// Only before the widget is realized: GTK keeps the role it first reported.
void role(Gtk::Widget& widget, GtkAccessibleRole role);
// A line whose appearance and changes are announced (error messages, the offline banner).
// GTK 4.8 has no live-region property or announcement call; the alert role is what AT-SPI
// readers present on their own when such a line is shown.
void liveRegion(Gtk::Widget& widget);
// Drawn for the eye only; the screen reader reads the control it belongs to instead.
void hide(Gtk::Widget& widget);

}  // namespace ui::a11y

#pragma once
#include <gtkmm/label.h>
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
// A line whose appearance and changes are announced (error messages, the offline banner):
// from GTK 4.14 its text is announced to the screen reader whenever it is shown or changes
// while shown, without the focus moving. GTK 4.8 has no announcement call; there the alert
// role is what AT-SPI readers may present on their own.
void liveRegion(Gtk::Label& label);
// Says `text` to the screen reader now, the focus staying where it is (GTK 4.14 and later;
// nothing before).
void announce(Gtk::Widget& widget, const std::string& text);
// Names GTK's own menu bar and its menus under `root` (a reader calls them by their class
// otherwise): the bar «Главное меню», each menu and its page by the item that opens it.
void nameMenus(Gtk::Widget& root);
// Drawn for the eye only; the screen reader reads the control it belongs to instead.
void hide(Gtk::Widget& widget);

}  // namespace ui::a11y

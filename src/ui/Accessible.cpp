/*
 * Sets accessible properties, relations, states and roles on gtkmm widgets through GTK's C API,
 * with stateless functions that share one cast to the widget's GtkAccessible interface.
 */
#include "ui/Accessible.h"

#include <gtk/gtk.h>

namespace ui::a11y {

namespace {
GtkAccessible* of(Gtk::Widget& widget) { return GTK_ACCESSIBLE(widget.gobj()); }
}  // namespace

void name(Gtk::Widget& widget, const std::string& text) {
  gtk_accessible_update_property(of(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
}

void describe(Gtk::Widget& widget, const std::string& text) {
  gtk_accessible_update_property(of(widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text.c_str(), -1);
}

void labelledBy(Gtk::Widget& widget, Gtk::Widget& label) {
  // This relation takes a list of widgets: nullptr ends that list, and -1 ends the list of
  // relations.
  gtk_accessible_update_relation(of(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY, label.gobj(), nullptr, -1);
}

void role(Gtk::Widget& widget, GtkAccessibleRole role) {
  // On a realized widget the call silently does nothing.
  if (gtk_accessible_get_accessible_role(of(widget)) == role || gtk_widget_get_realized(widget.gobj())) return;
  g_object_set(widget.gobj(), "accessible-role", role, nullptr);
}

void liveRegion(Gtk::Widget& widget) { role(widget, GTK_ACCESSIBLE_ROLE_ALERT); }

void hide(Gtk::Widget& widget) {
  gtk_accessible_update_state(of(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace ui::a11y

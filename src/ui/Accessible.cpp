#include "ui/Accessible.h"

#include <gtk/gtk.h>

#include <string_view>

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
  gtk_accessible_update_relation(of(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY, label.gobj(), nullptr, -1);
}

void role(Gtk::Widget& widget, GtkAccessibleRole role) {
  if (gtk_accessible_get_accessible_role(of(widget)) == role || gtk_widget_get_realized(widget.gobj())) return;
  g_object_set(widget.gobj(), "accessible-role", role, nullptr);
}

void liveRegion(Gtk::Label& label) {
  role(label, GTK_ACCESSIBLE_ROLE_ALERT);
#if GTK_CHECK_VERSION(4, 14, 0)
  // The label's own signals: they end with it.
  auto say = [&label] {
    if (label.get_mapped()) announce(label, label.get_text());
  };
  label.signal_map().connect(say);
  label.property_label().signal_changed().connect(say);
#endif
}

void announce(Gtk::Widget& widget, const std::string& text) {
#if GTK_CHECK_VERSION(4, 14, 0)
  // Through the window: GTK gives a control its accessible object only once a screen reader
  // has asked for it, and drops what a control without one announces.
  GtkWidget* root = GTK_WIDGET(gtk_widget_get_root(widget.gobj()));
  if (text.empty() || !root) return;
  // GTK's own test backend (GTK_A11Y=test) has no announcements and crashes on one (4.18).
  GtkATContext* context = gtk_accessible_get_at_context(GTK_ACCESSIBLE(root));
  const bool testing = context && std::string_view(G_OBJECT_TYPE_NAME(context)) == "GtkTestATContext";
  if (context) g_object_unref(context);
  if (!testing)
    gtk_accessible_announce(GTK_ACCESSIBLE(root), text.c_str(), GTK_ACCESSIBLE_ANNOUNCEMENT_PRIORITY_MEDIUM);
#else
  (void)widget, (void)text;
#endif
}

void hide(Gtk::Widget& widget) {
  gtk_accessible_update_state(of(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace ui::a11y

#include "ui/Accessible.h"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/root.h>

#include "platform/core/MainLoop.h"

#include <string_view>

namespace ui::a11y {

namespace {
GtkAccessible* of(Gtk::Widget& widget) { return GTK_ACCESSIBLE(widget.gobj()); }
}  // namespace

void name(Gtk::Widget& widget, const std::string& text) {
  gtk_accessible_update_property(of(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
}

namespace {
constexpr const char* kDescription = "quorix-a11y-description";  // the control's own, to come back to
constexpr const char* kSaying = "quorix-a11y-saying";            // a message stands in for it


void setDescription(GtkWidget* widget, const char* text) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text, -1);
}
}  // namespace

void describe(Gtk::Widget& widget, const std::string& text) {
  g_object_set_data_full(G_OBJECT(widget.gobj()), kDescription, g_strdup(text.c_str()), g_free);
  g_object_set_data(G_OBJECT(widget.gobj()), kSaying, nullptr);
  setDescription(widget.gobj(), text.c_str());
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

void liveRegion(Gtk::Label& label) {
  role(label, GTK_ACCESSIBLE_ROLE_ALERT);
  // The label's own signals: they end with it.
  auto say = [&label] {
    if (label.get_mapped()) announce(label, label.get_text());
  };
  label.signal_map().connect(say);
  label.property_label().signal_changed().connect(say);
}

#if !GTK_CHECK_VERSION(4, 14, 0)
namespace {
constexpr double kFocusSettles = 0.3;
constexpr const char* kRestorer = "quorix-a11y-restorer";  // puts the description back when the focus leaves

// The object a reader calls focused: an entry for the text input inside it.
GtkWidget* carrier(GtkWidget* focus) {
  GtkWidget* parent = gtk_widget_get_parent(focus);
  for (int i = 0; parent && i < 2; ++i, parent = gtk_widget_get_parent(parent))
    if (GTK_IS_EDITABLE(parent) && GTK_WIDGET(gtk_editable_get_delegate(GTK_EDITABLE(parent))) == focus) return parent;
  return focus;
}

void sayThrough(GtkWidget* focused, const std::string& text) {
  GtkWidget* target = carrier(focused);
  if (!g_object_get_data(G_OBJECT(focused), kRestorer)) {
    // Once per control: the focus leaving puts its own description back.
    auto leave = Gtk::EventControllerFocus::create();
    leave->signal_leave().connect([target] {
      if (!g_object_get_data(G_OBJECT(target), kSaying)) return;
      g_object_set_data(G_OBJECT(target), kSaying, nullptr);
      auto* own = static_cast<const char*>(g_object_get_data(G_OBJECT(target), kDescription));
      setDescription(target, own ? own : "");
    });
    gtk_widget_add_controller(focused, GTK_EVENT_CONTROLLER(leave->gobj_copy()));
    g_object_set_data(G_OBJECT(focused), kRestorer, GINT_TO_POINTER(1));
  }
  g_object_set_data(G_OBJECT(target), kSaying, GINT_TO_POINTER(1));
  setDescription(target, text.c_str());
}
}  // namespace
#endif

void announce(Gtk::Widget& widget, const std::string& said) {
  std::string text = said;  // an empty message line holds a blank to keep its height
  while (!text.empty() && text.back() == ' ') text.pop_back();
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
  // GTK 4.8 has no announcements, and Orca says nothing of an alert there. What it does say is
  // a new description of the focused control: the message stands in for it until the focus
  // leaves or the control describes itself again.
  // The message may come with a new screen whose field takes the focus a moment later: the
  // description goes to whatever holds the focus then.
  GtkRoot* root = gtk_widget_get_root(widget.gobj());
  if (!root || text.empty()) return;
  g_object_ref(root);
  MainLoop::current().after(kFocusSettles, [root, text] {
    GtkWidget* focused = gtk_root_get_focus(root);
    if (focused) sayThrough(focused, text);
    g_object_unref(root);
  });
#endif
}

namespace {
void label(gpointer accessible, const char* text) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(accessible), GTK_ACCESSIBLE_PROPERTY_LABEL, text, -1);
}

// The first label's text under `widget`.
const char* firstText(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
    if (const char* text = firstText(child); text && *text) return text;
  return nullptr;
}

void nameMenusUnder(GtkWidget* widget, const char* menu) {
  if (GTK_IS_POPOVER_MENU_BAR(widget)) {
    label(widget, _("Главное меню"));
  } else if (GTK_IS_POPOVER_MENU(widget) && menu) {
    label(widget, menu);
  } else if (GTK_IS_STACK(widget) && menu) {
    GListModel* pages = G_LIST_MODEL(gtk_stack_get_pages(GTK_STACK(widget)));
    for (guint i = 0, n = g_list_model_get_n_items(pages); i < n; ++i) {
      auto* page = static_cast<GtkStackPage*>(g_list_model_get_item(pages, i));
      label(page, menu);
      g_object_unref(page);
    }
    g_object_unref(pages);
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
    // A bar item holds its title and, as a child too, the menu it opens.
    const char* name = menu;
    if (GTK_IS_POPOVER_MENU_BAR(widget)) name = firstText(child);
    nameMenusUnder(child, name);
  }
}
}  // namespace

void nameMenus(Gtk::Widget& root) { nameMenusUnder(root.gobj(), nullptr); }

void hide(Gtk::Widget& widget) {
  gtk_accessible_update_state(of(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace ui::a11y

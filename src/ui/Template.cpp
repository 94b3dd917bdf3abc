#include "ui/Template.h"

#include <gtk/gtk.h>

#include "ui/Fonts.h"
#include "ui/Resources.h"

namespace ui {

namespace {
bool hasKitSize(GtkWidget* widget) {
  char** classes = gtk_widget_get_css_classes(widget);
  bool sized = false;
  for (char** css = classes; css && *css && !sized; ++css) sized = g_str_has_prefix(*css, "kit-size-");
  g_strfreev(classes);
  return sized;
}
}  // namespace

void missingPart(const char* id) { g_error("a template has no object \"%s\"", id); }

Template::Template(const std::string& name) : builder_(Gtk::Builder::create_from_resource(resources::path(name))) {
  if (!hasKitFace()) return;
  // Through GTK itself: a C++ wrapper made here would stand in the way of a derived view.
  GSList* objects = gtk_builder_get_objects(builder_->gobj());
  for (GSList* each = objects; each; each = each->next)
    if (GTK_IS_WIDGET(each->data) && hasKitSize(GTK_WIDGET(each->data)))
      gtk_widget_add_css_class(GTK_WIDGET(each->data), "kit-face");
  g_slist_free(objects);
}

}  // namespace ui

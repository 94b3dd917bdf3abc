#include "app/AppWindows.h"

#include <gtk/gtk.h>

namespace {

// The application a window is kept in; the window holds a reference to it.
GQuark keptIn() {
  static const GQuark quark = g_quark_from_static_string("quorix-kept-in-application");
  return quark;
}

void join(GtkWindow* window) {
  auto* app = static_cast<GtkApplication*>(g_object_get_qdata(G_OBJECT(window), keptIn()));
  // GTK refuses windows of an application that is not registered (yet, or in tests).
  if (!app || gtk_window_get_application(window) || !g_application_get_is_registered(G_APPLICATION(app))) return;
  gtk_window_set_application(window, app);
}

void shown(GtkWidget* widget, gpointer) { join(GTK_WINDOW(widget)); }

// Joins on every show from now on; the window holds a reference to `app`.
void watch(GtkWindow* window, GtkApplication* app) {
  if (g_object_get_qdata(G_OBJECT(window), keptIn())) return;
  g_object_set_qdata_full(G_OBJECT(window), keptIn(), g_object_ref(app), g_object_unref);
  g_signal_connect(window, "show", G_CALLBACK(shown), nullptr);
}

}  // namespace

AppWindows::AppWindows(Glib::RefPtr<Gtk::Application> app) : app_(std::move(app)) {
  if (!app_) return;
  toplevels_ = Gtk::Window::get_toplevels();
  watch_ = toplevels_->signal_items_changed().connect(
      [this](guint position, guint /*removed*/, guint count) { added(position, count); });
  added(0, toplevels_->get_n_items());
}

AppWindows::~AppWindows() { watch_.disconnect(); }

void AppWindows::added(guint position, guint count) {
  for (guint i = position; i < position + count; ++i) {
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels_->gobj(), i));
    if (!window) continue;
    // A window is listed while it is still being made: it joins when it is first shown.
    if (GTK_IS_WINDOW(window)) watch(window, app_->gobj());
    g_object_unref(window);
  }
}

void AppWindows::keep(Gtk::Window& window, const Glib::RefPtr<Gtk::Application>& app) {
  if (app) keep(window.gobj(), app->gobj());
}

void AppWindows::keep(GtkWindow* window, GtkApplication* app) {
  if (!window || !app) return;
  watch(window, app);
  join(window);
}

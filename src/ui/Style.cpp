#include "ui/Style.h"

#include <gdkmm/display.h>
#include <giomm/settings.h>
#include <giomm/settingsschemasource.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include "ui/Fonts.h"
#include "ui/Resources.h"

namespace ui {

std::string colorClass(Color color) { return std::string("quorix-c-") + name(color); }

void setStateClass(Gtk::Widget& widget, FieldState state) {
  widget.remove_css_class("quorix-ok");
  widget.remove_css_class("quorix-error");
  if (state == FieldState::ok) widget.add_css_class("quorix-ok");
  if (state == FieldState::error) widget.add_css_class("quorix-error");
}

namespace {
// The desktop's high-contrast setting: GNOME's accessibility key, or a high-contrast theme.
Contrast desktopContrast() {
  if (auto source = Gio::SettingsSchemaSource::get_default()) {
    const char* schema = "org.gnome.desktop.a11y.interface";
    if (auto found = source->lookup(schema, true); found && found->has_key("high-contrast"))
      if (Gio::Settings::create(schema)->get_boolean("high-contrast")) return Contrast::high;
  }
  if (auto settings = Gtk::Settings::get_default()) {
    Glib::ustring theme = settings->property_gtk_theme_name().get_value();
    if (theme.find("HighContrast") != Glib::ustring::npos) return Contrast::high;
  }
  return Contrast::normal;
}
}  // namespace

std::string kitCss() {
  std::string css = paletteCss(desktopContrast());
  for (Color color : kPalette) css += "." + colorClass(color) + " { color: @" + name(color) + "; }\n";
  return css + fontCss();
}

void installStyle() {
  registerFonts();
  static bool done = false;
  auto display = Gdk::Display::get_default();
  if (done || !display) return;
  done = true;
  auto screens = Gtk::CssProvider::create();
  screens->load_from_resource(resources::path("style.css"));
  Gtk::StyleContext::add_provider_for_display(display, screens, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Added second at the same priority, so GTK asks it first: its classes win over the file's.
  auto kit = Gtk::CssProvider::create();
  kit->load_from_data(kitCss());
  Gtk::StyleContext::add_provider_for_display(display, kit, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace ui

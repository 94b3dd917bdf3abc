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
constexpr const char* kA11ySchema = "org.gnome.desktop.a11y.interface";

// GNOME's accessibility settings, where the schema is installed; kept for its change signal.
Glib::RefPtr<Gio::Settings> a11ySettings() {
  static Glib::RefPtr<Gio::Settings> settings = [] {
    Glib::RefPtr<Gio::Settings> made;
    if (auto source = Gio::SettingsSchemaSource::get_default())
      if (auto found = source->lookup(kA11ySchema, true); found && found->has_key("high-contrast"))
        made = Gio::Settings::create(kA11ySchema);
    return made;
  }();
  return settings;
}

Glib::RefPtr<Gtk::CssProvider>& kitProvider() {
  static Glib::RefPtr<Gtk::CssProvider> provider;
  return provider;
}

// The desktop changed its contrast: the kit's colours follow at once, on every screen shown.
void reloadKit() {
  if (kitProvider()) kitProvider()->load_from_data(kitCss());
}
}  // namespace

// The desktop's high-contrast setting: GNOME's accessibility key, or a high-contrast theme.
Contrast desktopContrast() {
  if (auto settings = a11ySettings(); settings && settings->get_boolean("high-contrast")) return Contrast::high;
  if (auto settings = Gtk::Settings::get_default()) {
    Glib::ustring theme = settings->property_gtk_theme_name().get_value();
    if (theme.find("HighContrast") != Glib::ustring::npos) return Contrast::high;
  }
  return Contrast::normal;
}

std::string kitCss() { return kitCss(desktopContrast()); }

std::string kitCss(Contrast contrast) {
  std::string css = paletteCss(contrast) + popupCss(contrast);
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
  kitProvider() = Gtk::CssProvider::create();
  kitProvider()->load_from_data(kitCss());
  Gtk::StyleContext::add_provider_for_display(display, kitProvider(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (auto settings = a11ySettings()) settings->signal_changed("high-contrast").connect([](const Glib::ustring&) { reloadKit(); });
  if (auto settings = Gtk::Settings::get_default()) settings->property_gtk_theme_name().signal_changed().connect([] { reloadKit(); });
}

}  // namespace ui

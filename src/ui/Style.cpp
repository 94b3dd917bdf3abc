#include "ui/Style.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace ui {

namespace {
const char* kStylesheet = R"css(
@define-color page rgb(243, 244, 246);
@define-color ink rgb(35, 38, 43);

window.quorix-main, .quorix-frame { background-color: @page; }
.quorix-footer { background-color: @page; min-height: 22px; }
.quorix-rail { background-color: @ink; }
.quorix-version { font-size: 11px; color: alpha(currentColor, 0.55); }
.quorix-overlay { background-color: @page; }
)css";
}  // namespace

void installStyle() {
  static bool done = false;
  auto display = Gdk::Display::get_default();
  if (done || !display) return;
  done = true;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kStylesheet);
  Gtk::StyleContext::add_provider_for_display(display, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace ui

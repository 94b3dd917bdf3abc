#include "ui/Style.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include "ui/Fonts.h"

namespace ui {

namespace {
// GTK's min-width and min-height measure the content: borders come on top (46 × 56 boxes
// are 42 × 52 inside their 2-point border).
const char* kRules = R"css(
window.quorix-main, .quorix-frame { background-color: @page; }
.quorix-footer { background-color: @page; min-height: 22px; }
.quorix-rail { background-color: @ink; }
.quorix-version { font-size: 11px; color: alpha(currentColor, 0.55); }
.quorix-overlay { background-color: @page; }

.quorix-sheet { background-color: @page; }
.quorix-card { background-color: white; border-radius: 28px; }
.quorix-wordmark { color: @ink; }

button.quorix-dark {
  background: @ink; color: white; border: none; border-radius: 14px; box-shadow: none;
  outline-offset: 2px; min-height: 46px; padding: 0 16px; text-shadow: none; filter: none;
}
button.quorix-dark:hover { background: mix(@ink, white, 0.08); }
button.quorix-dark:active { background: mix(@ink, white, 0.16); }
button.quorix-dark:disabled { background: alpha(@ink, 0.5); color: white; filter: none; }
button.quorix-dark:disabled label, button.quorix-dark:disabled spinner { color: white; filter: none; opacity: 1; }
button.quorix-dark spinner { color: white; }

button.quorix-link {
  background: none; border: none; box-shadow: none; padding: 0; margin: 0;
  min-height: 0; min-width: 0; border-radius: 3px; text-shadow: none;
}
button.quorix-link:hover label { opacity: 0.8; }
button.quorix-link:active label { opacity: 0.6; }

entry.quorix-field {
  background: @page; border: 2px solid @line; border-radius: 14px; box-shadow: none;
  outline: none; min-height: 46px; padding: 0 14px;
}
entry.quorix-field:focus-within { outline: none; box-shadow: none; }
entry.quorix-field.quorix-ok { border-color: @green; }
entry.quorix-field.quorix-error { border-color: @danger; }

label.quorix-chip {
  background: @page; border: 2px solid @green; border-radius: 14px; min-height: 40px;
  padding: 0 12px;
}

.quorix-digit-box {
  background: @page; border: 2px solid @line; border-radius: 12px; min-width: 42px;
  min-height: 52px; color: @ink;
}
.quorix-digit-box.quorix-next { border-color: @ink; }
.quorix-digit-box.quorix-ok { border-color: @green; }
.quorix-digit-box.quorix-error { border-color: @danger; }
.quorix-dot {
  border: 2px solid alpha(@ink, 0.35); border-radius: 9px; min-width: 14px; min-height: 14px;
}
.quorix-dot.quorix-filled { background: @ink; }
.quorix-dot.quorix-ok { border-color: @green; }
.quorix-dot.quorix-error { border-color: @danger; }
text.quorix-digits-input { color: transparent; caret-color: transparent; background: none; }
text.quorix-digits-input selection { color: transparent; background: none; }

/* The incoming-message popup: a green card with a darker bar of three buttons. */
@define-color popupGreen rgb(18, 122, 69);
@define-color popupBar rgb(14, 98, 55);
window.quorix-popup-panel { background: transparent; }
.quorix-popup { background-color: @popupGreen; border-radius: 16px; color: white; }
.quorix-popup-title { font-size: 16px; font-weight: 500; color: white; }
button.quorix-popup-close { color: white; font-size: 15px; font-weight: 600; min-height: 0; min-width: 0; padding: 0 4px; }
.quorix-popup-badge {
  background-color: white; color: @popupGreen; border-radius: 16px;
  font-size: 13px; font-weight: 700; min-width: 32px; min-height: 32px;
}
.quorix-popup-visitor, .quorix-popup-text { font-size: 15px; color: white; }
entry.quorix-popup-reply {
  background-color: white; color: @ink; border: none; border-radius: 10px; box-shadow: none;
  font-size: 14px; min-height: 36px; padding: 0 10px;
}
button.quorix-popup-send {
  background-color: white; color: @popupGreen; border: none; border-radius: 10px; box-shadow: none;
  font-size: 14px; font-weight: 600; min-height: 36px; padding: 0 12px;
}
button.quorix-popup-send:disabled { color: alpha(@popupGreen, 0.6); }
.quorix-popup-error { font-size: 13px; color: rgb(255, 217, 217); }
.quorix-popup-bar { background-color: @popupBar; min-height: 44px; }
button.quorix-popup-action {
  color: white; font-size: 15px; border: none; border-radius: 0; box-shadow: none; background: none;
  min-height: 44px;
}
button.quorix-popup-action:hover { background-color: alpha(white, 0.08); }
)css";
}  // namespace

std::string colorClass(Color color) { return std::string("quorix-c-") + name(color); }

void setStateClass(Gtk::Widget& widget, FieldState state) {
  widget.remove_css_class("quorix-ok");
  widget.remove_css_class("quorix-error");
  if (state == FieldState::ok) widget.add_css_class("quorix-ok");
  if (state == FieldState::error) widget.add_css_class("quorix-error");
}

std::string stylesheet() {
  std::string css = paletteCss() + kRules;
  for (Color color : kPalette) css += "." + colorClass(color) + " { color: @" + name(color) + "; }\n";
  return css + fontCss();
}

void installStyle() {
  registerFonts();
  static bool done = false;
  auto display = Gdk::Display::get_default();
  if (done || !display) return;
  done = true;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(stylesheet());
  Gtk::StyleContext::add_provider_for_display(display, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace ui

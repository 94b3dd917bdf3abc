#include "ui/Text.h"

#include <gtkmm/label.h>

#include "ui/Style.h"

namespace ui {

void text(Gtk::Label& label, const std::string& value, int size, Weight weight, Color color, TextAlign align) {
  label.set_text(value);
  label.set_wrap(true);
  label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  if (align == TextAlign::centre) {
    label.set_justify(Gtk::Justification::CENTER);
    label.set_halign(Gtk::Align::CENTER);
  } else {
    label.set_xalign(0);
    label.set_halign(Gtk::Align::FILL);
    label.set_justify(Gtk::Justification::LEFT);
  }
  setFont(label, size, weight);
  label.add_css_class(colorClass(color));
}

}  // namespace ui

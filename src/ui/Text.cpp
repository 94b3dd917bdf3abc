#include "ui/Text.h"

#include <gtkmm/label.h>

#include "ui/Style.h"

namespace ui {

void text(Gtk::Label& label, const std::string& value, int size, Weight weight, Color color, TextAlign align) {
  label.set_text(value);
  label.set_wrap(true);
  label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  if (align == TextAlign::centre) {
    // The whole width, each line centred in it: a centred label of its own width would be
    // given the width of its longest word and break inside words at large text.
    label.set_justify(Gtk::Justification::CENTER);
    label.set_xalign(0.5);
    label.set_halign(Gtk::Align::FILL);
  } else {
    label.set_xalign(0);
    label.set_halign(Gtk::Align::FILL);
    label.set_justify(Gtk::Justification::LEFT);
  }
  setFont(label, size, weight);
  label.add_css_class(colorClass(color));
}

}  // namespace ui

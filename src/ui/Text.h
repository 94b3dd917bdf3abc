#pragma once
#include <string>

#include "ui/Fonts.h"
#include "ui/rules/Palette.h"

namespace Gtk {
class Label;
}

namespace ui {

enum class TextAlign { start, centre };

// A kit text on a screen: `value` wrapping at words (inside a word too long for the row), in
// the face at `size` and `weight`, drawn in `color`. A start text fills its row from the start;
// a centred one sits in the middle with its lines centred.
void text(Gtk::Label& label, const std::string& value, int size, Weight weight, Color color,
          TextAlign align = TextAlign::start);

}  // namespace ui

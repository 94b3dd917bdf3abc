#pragma once
#include <string>

namespace Gtk {
class Widget;
}

// The kit's text face: the Onest files registered for this process, and the rule that picks
// "Onest" when it is there and the system font otherwise, at the same size and weight.
namespace ui {

enum class Weight { regular = 400, medium = 500, semibold = 600, bold = 700 };

// Where the client's fonts are in its resource bundle (ui/Resources.h).
inline constexpr const char* kFontFolder = "fonts/";

// Registers "onest-cyrillic.woff2" and "onest-latin.woff2" from the bundle's `folder` for
// this process only (fontconfig application fonts; the unpacked fonts are kept in the user's
// cache folder). Runs once per process; a missing or unreadable file is skipped without a word.
void registerFonts(const std::string& folder);
void registerFonts();  // from kFontFolder

// Whether a face of this family can be used now (asked anew on every call).
bool hasFace(const std::string& family);

// Whether the kit's own face is there now: what setFont and the .ui templates ask.
bool hasKitFace();

// The text-font rule, evaluated when a view is built: `size` in points (logical pixels).
void setFont(Gtk::Widget& widget, int size, Weight weight);

// The stylesheet rules behind setFont.
std::string fontCss();

}  // namespace ui

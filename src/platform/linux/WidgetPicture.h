#pragma once
#include <gdk/gdk.h>
#include <gtkmm/widget.h>

#include <optional>
#include <string>

// Pictures of what is on screen, as PNG bytes.
namespace widgetpicture {

// The widget as it is drawn now, rendered by its window's renderer; nothing while it has no size.
std::optional<std::string> png(Gtk::Widget& widget);
std::optional<std::string> png(GdkTexture* texture);

}  // namespace widgetpicture

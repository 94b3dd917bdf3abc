/*
 * Shows a title as a clickable label that runs a stored callback, and paints the line under the
 * text itself. The constructor sets the style, font and click handler once. Each snapshot then
 * measures the font and layout anew, so the line follows the label's current text, font and
 * colour.
 */
#include "ui/LinkButton.h"

#include <gdkmm/cursor.h>
#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GObjectPtr.h"
#include "ui/Accessible.h"
#include "ui/Fonts.h"
#include "ui/Style.h"

namespace ui {

LinkButton::LinkButton(const std::string& title, Color color, std::function<void()> action)
    : action_(std::move(action)) {
  add_css_class("quorix-link");
  add_css_class(colorClass(color));
  set_halign(Gtk::Align::START);
  set_valign(Gtk::Align::CENTER);
  set_cursor(Gdk::Cursor::create("pointer"));
  label_.set_text(title);
  setFont(label_, 14, Weight::regular);
  set_child(label_);
  a11y::name(*this, title);  // after the child: GTK resets the name when a child is set
  signal_clicked().connect([this] {
    if (action_) action_();
  });
}

// At the face's underline position and thickness, in the text's colour.
void LinkButton::Underlined::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
  Gtk::Label::snapshot_vfunc(snapshot);
  PangoLayout* layout = gtk_label_get_layout(gobj());
  PangoContext* context = gtk_widget_get_pango_context(GTK_WIDGET(gobj()));
  GOwned<PangoFontMetrics, pango_font_metrics_unref> metrics(
      pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr));
  // Pango counts this position upwards from the baseline, while y grows downwards here, hence the
  // minus: with PANGO_SCALE at 1024, a value of -2048 becomes 2 pixels below the baseline.
  double position = -pango_font_metrics_get_underline_position(metrics.get()) / double(PANGO_SCALE);
  double thickness = std::max(1.0, pango_font_metrics_get_underline_thickness(metrics.get()) / double(PANGO_SCALE));
  int x = 0, y = 0;
  gtk_label_get_layout_offsets(gobj(), &x, &y);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  double baseline = y + pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  GdkRGBA color = *get_style_context()->get_color().gobj();
  // Top edge and thickness are rounded to whole pixels: a baseline at 15 and a position of 1.6 put
  // the line's top at 17.
  graphene_rect_t line = GRAPHENE_RECT_INIT(float(x + logical.x), float(std::round(baseline + position)),
                                            float(logical.width), float(std::round(thickness)));
  gtk_snapshot_append_color(snapshot->gobj(), &color, &line);
}

}  // namespace ui

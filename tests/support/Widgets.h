#pragma once
// Real widgets as the operator meets them: shown on a window, found by what they say, read
// back as they are drawn.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/text.h>
#include <gtkmm/window.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "support/Pump.h"
#include "ui/Style.h"

namespace widgets {

// A window showing `child`, with the client's stylesheet; the child stays the caller's.
class Shown {
 public:
  explicit Shown(Gtk::Widget& child, int width = 900, int height = 640) : child_(child) {
    ui::installStyle();
    window_.set_default_size(width, height);
    window_.set_child(child);
    window_.present();
    pumpUntil([&] { return child.get_mapped() && child.get_width() > 0; });
    // An activated window hands the keyboard to its first field by itself: let that happen.
    pumpUntil([&] { return window_.is_active(); }, 2);
    pumpPending();
  }
  ~Shown() { window_.unset_child(); }
  Gtk::Window& window() { return window_; }
  void dropFocus() { gtk_window_set_focus(window_.gobj(), nullptr); }
  // Lets layout and drawing catch up.
  void settle() {
    pumpPending();
    window_.queue_resize();
    pumpPending();
  }

 private:
  Gtk::Widget& child_;
  Gtk::Window window_;
};

template <class T>
void collect(Gtk::Widget& root, std::vector<T*>& out) {
  if (auto* hit = dynamic_cast<T*>(&root)) out.push_back(hit);
  for (auto* child = root.get_first_child(); child; child = child->get_next_sibling()) collect(*child, out);
}

template <class T>
std::vector<T*> findAll(Gtk::Widget& root) {
  std::vector<T*> out;
  collect(root, out);
  return out;
}

inline bool showing(const Gtk::Widget& widget) { return widget.is_drawable(); }

// The texts of every label that is on screen, in tree order.
inline std::vector<std::string> shownTexts(Gtk::Widget& root) {
  std::vector<std::string> out;
  for (auto* label : findAll<Gtk::Label>(root))
    if (showing(*label) && !label->get_text().empty()) out.push_back(std::string(label->get_text()));
  return out;
}

inline Gtk::Label* label(Gtk::Widget& root, const std::string& text) {
  for (auto* label : findAll<Gtk::Label>(root))
    if (std::string(label->get_text()) == text) return label;
  return nullptr;
}

inline bool shows(Gtk::Widget& root, const std::string& text) {
  auto* found = label(root, text);
  return found && showing(*found);
}

// The button whose label says `title`.
inline Gtk::Button* button(Gtk::Widget& root, const std::string& title) {
  for (auto* button : findAll<Gtk::Button>(root))
    for (auto* label : findAll<Gtk::Label>(*button))
      if (std::string(label->get_text()) == title) return button;
  return nullptr;
}

// Presses the button the way a click or Return does (GTK shows the press for a moment before
// it reports the click). False when the button does not react.
inline bool press(Gtk::Button& button) {
  if (!button.is_sensitive() || !button.is_drawable()) return false;  // no click reaches it
  bool clicked = false;
  auto connection = button.signal_clicked().connect([&] { clicked = true; });
  if (button.activate()) pumpUntil([&] { return clicked; }, 3);
  connection.disconnect();
  return clicked;
}

// Return in a text field: the key binding of the text inside it.
inline void pressReturn(Gtk::Widget& field) {
  auto texts = findAll<Gtk::Text>(field);
  if (!texts.empty()) g_signal_emit_by_name(texts.front()->gobj(), "activate");
}

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.red << ", " << c.green << ", " << c.blue << ")";
}
inline bool near(const Rgb& a, const Rgb& b, int tolerance = 2) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}
inline Rgb paletteRgb(ui::Color color) {
  auto c = ui::rgb(color);
  return {c.red, c.green, c.blue};
}
// The colour the widget's text is drawn in.
inline Rgb textColor(Gtk::Widget& widget) {
  auto c = widget.get_style_context()->get_color();
  return {static_cast<int>(c.get_red() * 255 + 0.5), static_cast<int>(c.get_green() * 255 + 0.5),
          static_cast<int>(c.get_blue() * 255 + 0.5)};
}

// Waits for a frame laid out and drawn after this call: focus moves and pictures go by the
// allocations, which only a frame brings up to date.
inline void waitForFrame(Gtk::Widget& widget) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget.gobj());
  if (!clock) return pumpPending();
  bool painted = false;
  gulong handler =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
  widget.queue_resize();
  pumpUntil([&] { return painted; }, 3);
  g_signal_handler_disconnect(clock, handler);
  pumpPending();
}

// A shown widget drawn the way its window draws it.
class Picture {
 public:
  explicit Picture(Gtk::Widget& widget) : width_(widget.get_width()), height_(widget.get_height()) {
    // A paintable shows the widget's last drawn frame: wait for one drawn after this call.
    bool painted = false;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget.gobj());
    gulong handler = clock ? g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }),
                                                      &painted)
                           : 0;
    widget.queue_draw();
    if (clock) {
      pumpUntil([&] { return painted; }, 3);
      g_signal_handler_disconnect(clock, handler);
    }
    GskRenderNode* node = nullptr;
    pumpUntil(
        [&] {
          GdkPaintable* paintable = gtk_widget_paintable_new(widget.gobj());
          GtkSnapshot* snapshot = gtk_snapshot_new();
          gdk_paintable_snapshot(paintable, snapshot, width_, height_);
          node = gtk_snapshot_free_to_node(snapshot);
          g_object_unref(paintable);
          return node != nullptr;
        },
        3);
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget.gobj()));
    graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    if (node && renderer) texture_ = gsk_renderer_render_texture(renderer, node, &bounds);
    if (node) gsk_render_node_unref(node);
    width_ = height_ = 0;
    if (texture_) {
      width_ = gdk_texture_get_width(texture_);
      height_ = gdk_texture_get_height(texture_);
      bytes_.resize(static_cast<size_t>(width_) * height_ * 4);
      gdk_texture_download(texture_, bytes_.data(), static_cast<size_t>(width_) * 4);
    }
  }
  ~Picture() {
    if (texture_) g_object_unref(texture_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool valid() const { return texture_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Un-premultiplied over nothing: opaque areas come back as drawn.
  Rgb at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
    const unsigned char* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];  // B, G, R, A
    return {p[2], p[1], p[0]};
  }
  int alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    return bytes_[(static_cast<size_t>(y) * width_ + x) * 4 + 3]; }
  bool save(const std::string& path) const { return texture_ && gdk_texture_save_to_png(texture_, path.c_str()); }

 private:
  int width_, height_;
  GdkTexture* texture_ = nullptr;
  std::vector<unsigned char> bytes_;
};

// Where `widget`'s top-left corner is inside `ancestor`.
inline std::pair<int, int> origin(Gtk::Widget& widget, Gtk::Widget& ancestor) {
  double x = 0, y = 0;
  widget.translate_coordinates(ancestor, 0, 0, x, y);
  return {static_cast<int>(x), static_cast<int>(y)};
}

// `widget`'s border box inside `ancestor`.
struct Bounds {
  int x, y, width, height;
};
inline Bounds bounds(Gtk::Widget& widget, Gtk::Widget& ancestor) {
  graphene_rect_t r;
  if (!gtk_widget_compute_bounds(widget.gobj(), ancestor.gobj(), &r)) return {0, 0, 0, 0};
  return {int(r.origin.x + 0.5), int(r.origin.y + 0.5), int(r.size.width + 0.5), int(r.size.height + 0.5)};
}

// The font a label asks for (family, size in pixels, weight) and the family it is drawn in.
struct Font {
  std::string requested;
  double pixels = 0;
  int weight = 0;
  std::string drawn;
};
inline Font fontOf(Gtk::Label& label) {
  Font font;
  auto* context = gtk_widget_get_pango_context(GTK_WIDGET(label.gobj()));
  const PangoFontDescription* desc = pango_context_get_font_description(context);
  if (desc) {
    font.requested = pango_font_description_get_family(desc) ? pango_font_description_get_family(desc) : "";
    double size = pango_font_description_get_size(desc) / double(PANGO_SCALE);
    // CSS sizes arrive in points at the display's resolution.
    font.pixels = pango_font_description_get_size_is_absolute(desc)
                      ? size
                      : size * pango_cairo_context_get_resolution(context) / 72.0;
    font.weight = pango_font_description_get_weight(desc);
  }
  PangoLayout* layout = gtk_label_get_layout(label.gobj());
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (line && line->runs) {
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    PangoFontDescription* drawn = pango_font_describe(run->item->analysis.font);
    font.drawn = pango_font_description_get_family(drawn);
    pango_font_description_free(drawn);
  }
  return font;
}

}  // namespace widgets

#include "ui/Logo.h"

#include "ui/Accessible.h"

#include <gdkmm/pixbuf.h>
#include <gdkmm/texture.h>
#include <pangomm/attrlist.h>

#include "ui/Fonts.h"
#include "ui/Resources.h"

namespace ui {

namespace {
constexpr int kSide = 44;
constexpr const char* kName = "Quorix";
constexpr long kBoldLetters = 2;
}  // namespace

Glib::RefPtr<Gdk::Texture> logoTexture(int side) {
  // At the bitmap's own size GTK's built-in decoder reads it: no picture loader module (the
  // SVG one brings in a whole rendering library) is loaded before the first screen.
  if (auto png = resources::bytes("logo.png")) {
    try {
      auto texture = Gdk::Texture::create_from_bytes(png);
      if (texture && texture->get_width() == side && texture->get_height() == side) return texture;
    } catch (const Glib::Error&) {
      // not readable here: the loaders below
    }
  }
  for (const char* file : {"logo.svg", "logo.png"}) {
    try {
      auto pixbuf = Gdk::Pixbuf::create_from_resource(resources::path(file), side, side, false);
      if (pixbuf) return Gdk::Texture::create_for_pixbuf(pixbuf);
    } catch (const Glib::Error&) {
      // no loader for it: try the next one
    }
  }
  return {};
}

Logo::Logo() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 10) {
  set_halign(Gtk::Align::CENTER);
  picture_.set_valign(Gtk::Align::CENTER);
  picture_.set_pixel_size(kSide);
  picture_.set_size_request(kSide, kSide);
  // Drawn at twice its size so that it stays sharp on a scaled display.
  if (auto texture = logoTexture(2 * kSide))
    picture_.set(texture);
  else
    picture_.set_visible(false);
  a11y::hide(picture_);
  append(picture_);

  wordMark_.set_text(kName);
  wordMark_.set_valign(Gtk::Align::CENTER);
  wordMark_.add_css_class("quorix-wordmark");
  setFont(wordMark_, 26, Weight::regular);
  Pango::AttrList attributes;
  auto bold = Pango::Attribute::create_attr_weight(Pango::Weight::BOLD);
  bold.set_start_index(0);
  bold.set_end_index(static_cast<unsigned>(g_utf8_offset_to_pointer(kName, kBoldLetters) - kName));
  attributes.insert(bold);
  wordMark_.set_attributes(attributes);
  append(wordMark_);
}

}  // namespace ui

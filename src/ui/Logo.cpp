#include "ui/Logo.h"

#include <gdkmm/pixbuf.h>
#include <gdkmm/texture.h>
#include <pangomm/attrlist.h>

#include "ui/Fonts.h"

namespace ui {

namespace {
constexpr int kSide = 44;
constexpr const char* kName = "Quorix";
constexpr long kBoldLetters = 2;

// Drawn at twice its size so that it stays sharp on a scaled display.
Glib::RefPtr<Gdk::Texture> loadPicture() {
  auto dir = resourceDir();
  if (dir.empty()) return {};
  for (const char* file : {"logo.svg", "logo.png"}) {
    try {
      auto pixbuf = Gdk::Pixbuf::create_from_file((dir / file).string(), 2 * kSide, 2 * kSide, false);
      if (pixbuf) return Gdk::Texture::create_for_pixbuf(pixbuf);
    } catch (const Glib::Error&) {
      // no such file, or no loader for it: try the next one
    }
  }
  return {};
}
}  // namespace

Logo::Logo() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 10) {
  set_halign(Gtk::Align::CENTER);
  picture_.set_valign(Gtk::Align::CENTER);
  picture_.set_pixel_size(kSide);
  picture_.set_size_request(kSide, kSide);
  if (auto texture = loadPicture())
    picture_.set(texture);
  else
    picture_.set_visible(false);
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

#pragma once
#include <gdkmm/texture.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace ui {

// The product's picture from the resource bundle, `side` pixels square; null when no
// picture loader reads it.
Glib::RefPtr<Gdk::Texture> logoTexture(int side);

// The product's picture (44 × 44) and its word mark, "Qu" bold and "orix" regular. Without
// the picture the row holds only the word mark.
class Logo : public Gtk::Box {
 public:
  Logo();

  bool hasPicture() const { return picture_.get_visible(); }
  const Gtk::Label& wordMark() const { return wordMark_; }

 private:
  Gtk::Image picture_;
  Gtk::Label wordMark_;
};

}  // namespace ui

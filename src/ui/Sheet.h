#pragma once
#include <gtkmm/box.h>

#include <memory>

#include "ui/Logo.h"

namespace ui {

// The page on which the sign-in, PIN and setup screens sit: the `page` colour over the whole
// area and, centred on it, a white card 420 points wide with the logo above the content.
class Sheet : public Gtk::Box {
 public:
  static constexpr int kCardWidth = 420;

  Sheet();
  ~Sheet() override;

  void setContent(Gtk::Widget& content);
  Gtk::Widget& card();
  Logo& logo() { return logo_; }

 private:
  class Card;
  Logo logo_;
  Gtk::Box stack_{Gtk::Orientation::VERTICAL, 22};
  Gtk::Widget* content_ = nullptr;
  std::unique_ptr<Card> card_;
};

}  // namespace ui

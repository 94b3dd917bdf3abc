#pragma once
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

#include "ui/rules/Palette.h"

namespace ui {

// A text button: the title underlined, text and underline in the caller's colour, no chrome.
class LinkButton : public Gtk::Button {
 public:
  LinkButton(const std::string& title, Color color, std::function<void()> action);

  std::string title() const { return label_.get_text(); }

 private:
  // Draws its own underline: GTK's GL renderer leaves text decorations out.
  class Underlined : public Gtk::Label {
   protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
  };

  Underlined label_;
  std::function<void()> action_;
};

}  // namespace ui

/*
 * Builds a button whose spinner and sensitivity follow two flags, busy and disabled. The setters
 * change a flag and pass through one refresh, while the map and unmap signals make the button its
 * window's default and give that up again.
 */
#include "ui/DarkButton.h"

#include <gtkmm/window.h>

#include "ui/Accessible.h"
#include "ui/Fonts.h"

namespace ui {

DarkButton::DarkButton(const std::string& title, bool busy, bool disabled, std::function<void()> action)
    : action_(std::move(action)), busy_(busy), disabled_(disabled) {
  add_css_class("quorix-dark");
  set_hexpand(true);
  set_halign(Gtk::Align::FILL);
  set_size_request(-1, 46);
  row_.set_halign(Gtk::Align::CENTER);
  row_.set_valign(Gtk::Align::CENTER);
  spinner_.set_size_request(16, 16);
  row_.append(spinner_);
  title_.set_text(title);
  a11y::hide(spinner_);
  setFont(title_, 15, Weight::semibold);
  row_.append(title_);
  set_child(row_);
  a11y::name(*this, title);  // after the child: GTK resets the name when a child is set
  // The flags are tested here as well, because a clicked signal emitted from code would reach this
  // handler even while the button is insensitive.
  signal_clicked().connect([this] {
    if (action_ && !busy_ && !disabled_) action_();
  });
  connections_ += signal_map().connect(sigc::mem_fun(*this, &DarkButton::becomeDefault));
  connections_ += signal_unmap().connect(sigc::mem_fun(*this, &DarkButton::stopBeingDefault));
  refresh();
}

DarkButton::~DarkButton() {
  stopBeingDefault();
}

void DarkButton::setTitle(const std::string& title) {
  title_.set_text(title);
  a11y::name(*this, title);
}

void DarkButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  refresh();
}

void DarkButton::setDisabled(bool disabled) {
  if (disabled_ == disabled) return;
  disabled_ = disabled;
  refresh();
}

void DarkButton::refresh() {
  spinner_.set_visible(busy_);
  spinner_.set_spinning(busy_);
  // Either flag alone is enough: disabled but not busy hides the spinner and still refuses clicks.
  set_sensitive(!busy_ && !disabled_);
  gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_BUSY, busy_ ? TRUE : FALSE, -1);
}

void DarkButton::becomeDefault() {
  if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) window->set_default_widget(*this);
}

void DarkButton::stopBeingDefault() {
  auto* window = dynamic_cast<Gtk::Window*>(get_root());
  // Another widget may have become the default since, so it is cleared only while it is still this
  // button.
  if (window && window->get_default_widget() == this) window->unset_default_widget();
}

}  // namespace ui

/*
 * Builds a modal message dialog from a list of buttons and returns it without showing it. The
 * returned pointer owns the dialog. Each button, and a plain Escape, ends in a response id that
 * the caller can receive from the dialog's response signal.
 */
#include "ui/ModalAlert.h"

#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/messagedialog.h>

namespace ui {

namespace {
constexpr int kAlertWidth = 380;  // long informative texts wrap instead of widening the dialog
constexpr int kAlertMargin = 22;
}  // namespace

std::unique_ptr<Gtk::MessageDialog> modalAlert(Gtk::Window* parent, const std::string& message,
                                               const std::string& informative,
                                               const std::vector<AlertButton>& buttons, int cancelResponse) {
  // The first false makes the message plain text, so an ampersand in it is shown as typed and not
  // parsed as markup.
  auto dialog = std::make_unique<Gtk::MessageDialog>(message, false, Gtk::MessageType::OTHER,
                                                     Gtk::ButtonsType::NONE, true);
  // Transient and modal: the window manager keeps it over the window and centred on it.
  if (parent) dialog->set_transient_for(*parent);
  dialog->set_modal(true);
  dialog->set_title(kAlertTitle);
  dialog->set_resizable(false);
  dialog->add_css_class("quorix-alert");
  if (!informative.empty()) dialog->set_secondary_text(informative);
  if (Gtk::Box* area = dialog->get_message_area()) {
    area->set_size_request(kAlertWidth, -1);
    area->set_margin(kAlertMargin);
    area->set_spacing(10);
  }
  Gtk::Button* first = nullptr;
  for (const auto& button : buttons) {
    Gtk::Button* added = dialog->add_button(button.title, button.response);
    if (!first) first = added;
  }
  // The first button in the list gets the focus and is the default response; with an empty list
  // neither is set.
  if (first) {
    first->add_css_class("suggested-action");
    dialog->set_default_response(buttons.front().response);
    dialog->set_focus(*first);
  }
  // Before the dialog's own binding, which would close it without saying which button.
  auto keys = Gtk::EventControllerKey::create();
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  // The dialog owns the controller, so the handler holds only a plain pointer back to it.
  Gtk::MessageDialog* raw = dialog.get();
  keys->signal_key_pressed().connect(
      [raw, cancelResponse](guint key, guint, Gdk::ModifierType state) {
        // Only these four modifiers count: Escape with Caps Lock on still cancels, while
        // Shift+Escape is passed on.
        const auto mods = state & (Gdk::ModifierType::SHIFT_MASK | Gdk::ModifierType::CONTROL_MASK |
                                   Gdk::ModifierType::ALT_MASK | Gdk::ModifierType::SUPER_MASK);
        if (key != GDK_KEY_Escape || mods != Gdk::ModifierType{}) return false;
        raw->response(cancelResponse);
        return true;
      },
      false);
  dialog->add_controller(keys);
  return dialog;
}

}  // namespace ui

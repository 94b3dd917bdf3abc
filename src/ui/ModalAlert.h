#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Gtk {
class MessageDialog;
class Window;
}  // namespace Gtk

namespace ui {

// The title every alert of the client carries.
inline constexpr const char* kAlertTitle = "Quorix";

// One button of an alert and the response it gives.
struct AlertButton {
  std::string title;
  int response = 0;
};

// A message dialog as every alert of the client looks: modal over `parent` (may be null),
// titled, not resizable, with room around its texts. The first button is the default one:
// it has the focus and Return presses it. Escape gives `cancelResponse`; the window manager's
// close gives the dialog's usual delete response. Not yet shown.
std::unique_ptr<Gtk::MessageDialog> modalAlert(Gtk::Window* parent, const std::string& message,
                                               const std::string& informative,
                                               const std::vector<AlertButton>& buttons, int cancelResponse);

}  // namespace ui

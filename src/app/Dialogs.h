#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Guard.h"

namespace Gtk {
class MessageDialog;
class Window;
}  // namespace Gtk

// One alert as the shell asks for it: a message, an informative text under it and the
// buttons, the first of which is the default (Return presses it); the last of several is the
// cancelling one (Escape presses it).
struct Alert {
  std::string message;
  std::string informative;
  // Empty means the single default button.
  std::vector<std::string> buttons;

  bool operator==(const Alert&) const = default;
};

// The title of the single default button.
inline constexpr const char* kAlertOk = "OK";

// The button Escape presses: the last of several, else the single one.
int alertCancelButton(const Alert& alert);

// Shows alerts one call at a time and reports the button chosen: 0 for the first. The shell
// uses the modal dialogs below; tests put in a presenter that answers by itself.
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  virtual void present(const Alert& alert, std::function<void(int button)> answered) = 0;
};

// Modal message dialogs over the window `parent` yields at the time of each alert (none: a
// dialog of its own). An alert with several buttons is left only through one of them (Escape
// presses the cancelling one); one with a single button may also be closed, which counts as
// that button. Dialogs still open
// when the presenter goes are closed without an answer.
class DialogPresenter : public AlertPresenter {
 public:
  explicit DialogPresenter(std::function<Gtk::Window*()> parent);
  ~DialogPresenter() override;

  void present(const Alert& alert, std::function<void(int button)> answered) override;

  // The dialogs on screen, oldest first.
  std::vector<Gtk::MessageDialog*> showing() const;

 private:
  void answer(Gtk::MessageDialog* dialog, int button);

  std::function<Gtk::Window*()> parent_;
  struct Open;
  std::map<Gtk::MessageDialog*, std::unique_ptr<Open>> open_;
  unsigned long long next_ = 0;
  Lifetime lifetime_;
};

// The about panel: name, version, icon, and the line "Онлайн-чат для сайта · " + the service's
// built-in host. One panel at a time; asking again brings it forward.
void showAbout(Gtk::Window* parent);
std::string aboutCredits();

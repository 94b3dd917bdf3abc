#pragma once
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Connections.h"
#include "platform/core/Guard.h"
#include "settings/SettingsModel.h"

class Biometrics;
namespace Gtk {
class Builder;
class Button;
class DropDown;
class Label;
class Scale;
class SpinButton;
class Switch;
}  // namespace Gtk

// «Настройки»: every setting the operator may change, applied at once (no «OK»), each control
// named for a screen reader and reached by Tab. The window is one per application; closing it
// hides it.
class SettingsWindow : public Gtk::Window {
 public:
  struct Links {
    std::shared_ptr<Biometrics> fingerprint;       // the fingerprint row shows where it answers yes
    std::function<void(double volume)> listen;     // «Прослушать»: the chime at that volume
    std::function<std::string()> email;            // the signed-in address, or empty
    std::function<void()> changed;                 // after every stored change (the shell re-reads)
    std::vector<std::string> dictionaries;         // the installed spelling dictionaries' codes
  };
  // The zoom steps the menus also take, as the window offers them.
  static const std::vector<double>& zoomSteps();

  SettingsWindow(std::shared_ptr<SettingsModel> model, Links links);
  ~SettingsWindow() override;

  // Shows the stored values again (another program may have written them).
  void refresh();

 private:
  void wire();
  void chooseFolder();
  void keep(std::function<void()> change);

  std::shared_ptr<SettingsModel> model_;
  Links links_;
  Glib::RefPtr<Gtk::Builder> builder_;
  Gtk::Switch *chime_, *popup_, *notifications_, *messageText_, *quiet_, *withDesktop_, *beforeSleep_, *fingerprint_;
  Gtk::Scale* volume_;
  Gtk::SpinButton *quietFrom_, *quietTo_;
  Gtk::DropDown *idle_, *zoom_;
  Gtk::Label *saveFailed_, *folder_, *account_;
  Gtk::Box* languages_;
  std::vector<std::pair<std::string, Gtk::Widget*>> languageChecks_;
  bool refreshing_ = false;  // values shown by refresh() are not changes
  Connections connections_;
  Lifetime lifetime_;
};

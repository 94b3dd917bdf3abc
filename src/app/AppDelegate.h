#pragma once
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/rules/AlertRules.h"
#include "app/Menus.h"
#include "setup/SetupModel.h"
#include "cabinet/CabinetDelegate.h"
#include "platform/core/Platform.h"

class CabinetView;
class Popup;
class AlertPresenter;
class SelfTest;
class SetupView;
class ScreenFrame;

// The client's controlling object: owns the main window and decides what it shows — sign-in,
// PIN or cabinet, with overlays over the cabinet for locking. Lives for the whole process.
class AppDelegate : public CabinetDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  // `app` may be null (tests build the shell without registering an application); `platform`
  // is the system's facilities, fakes in tests.
  static std::shared_ptr<AppDelegate> create(Glib::RefPtr<Gtk::Application> app, Platform platform);
  ~AppDelegate() override;

  // The launch sequence: window, launch decision, window to the front.
  void launch();
  // A second launch or an activation: brings the window back.
  void reopen();
  void saveWindowState();

  void setContent(std::unique_ptr<Gtk::Widget> screen);
  void showLogin(const std::string& note);
  void showPin(bool unlock);
  void startCabinet();
  void stopCabinet();
  void lock();
  void logout(const std::string& note);
  // The setup card over the cabinet when a step is still needed; `then` runs when the check is over.
  void showSetupIfNeeded(std::function<void()> then = {});
  // The current PIN, then a new one, in the overlay over the running cabinet.
  void changePin();

  // CabinetDelegate
  void cabinetBadge(long long count) override;
  void cabinetNotify(const std::string& title, const std::string& body, const std::string& route,
                     const std::optional<IncomingMessage>& message) override;
  void cabinetActionResult(const std::string& req, bool ok, const std::optional<std::string>& message) override;
  void cabinetRail(double width) override;
  void cabinetSignedOut(const std::string& note) override;

  // What is on screen, for the self-test report and tests.
  enum class Screen { none, login, pinCreate, pinUnlock, cabinet };
  Screen screen() const { return screen_; }
  Gtk::ApplicationWindow& window() { return *window_; }
  ScreenFrame* frame() { return frame_.get(); }
  CabinetView* cabinet() { return cabinet_; }
  Gtk::Widget* lockView() { return lockView_.get(); }
  const std::optional<std::string>& badge() const { return badge_; }
  const std::vector<std::string>& notified() const { return notified_; }
  Popup& popup() { return *popup_; }
  SelfTest* selfTest() { return selfTest_.get(); }
  Gtk::Widget* setupView();
  const Menubar& menubar() const { return menubar_; }

  // Alerts; the real ones unless a test put others in.
  std::shared_ptr<AlertPresenter> alerts;
  // What the window system says now; a test may answer instead.
  std::function<alerts::Foreground()> foreground;
  // A notification was clicked.
  void openFromNotification(const std::optional<std::string>& route);

 private:
  AppDelegate(Glib::RefPtr<Gtk::Application> app, Platform platform);
  void makeWindow();
  void forgottenPin();
  void removeLockView();
  void setupPopup();
  void setupSelfTest();
  MenuCommands menuCommands();
  void addOverlay(Gtk::Widget& overlay);
  void removeSetupView();
  void hidePopup();
  alerts::Foreground windowForeground();

  // Widgets are dropped on the next turn of the loop: the one whose signal led here may still
  // be running its handler.
  void retire(std::unique_ptr<Gtk::Widget> widget);

  Glib::RefPtr<Gtk::Application> app_;
  Platform platform_;
  std::unique_ptr<Gtk::ApplicationWindow> window_;
  std::unique_ptr<ScreenFrame> frame_;
  CabinetView* cabinet_ = nullptr;  // owned by frame_ while present
  std::unique_ptr<Gtk::Widget> lockView_;
  std::shared_ptr<Popup> popup_;
  std::shared_ptr<SelfTest> selfTest_;
  Menubar menubar_;
  std::shared_ptr<SetupModel> setupModel_;
  std::unique_ptr<Gtk::Widget> setupView_;
  unsigned cabinetRun_ = 0;  // tells a replaced cabinet from the one a setup check asked about
  std::optional<std::string> badge_;
  std::vector<std::string> notified_;
  Screen screen_ = Screen::none;
};

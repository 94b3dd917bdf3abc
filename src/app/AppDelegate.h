#pragma once
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/rules/AlertRules.h"
#include "app/Menus.h"
#include "app/ShellStates.h"
#include "app/rules/LockWatch.h"
#include "cabinet/CabinetDelegate.h"
#include "platform/core/Platform.h"

class AlertPresenter;
class AlertRouter;
class AppWindows;
class DownloadProgress;
class DownloadsModel;
class MainWindow;
class OverlayStack;
class Popup;
class ScreenFrame;
class SelfTest;
class SettingsWindow;
class Timer;

// The client's controlling object: decides what the main window shows — sign-in, PIN or
// cabinet, with overlays over the cabinet for locking and setup — and hands the window, the
// overlays and the alerts to the helpers it owns. Lives for the whole process. What is on
// screen is one state of ShellState, which holds what that screen owns.
class AppDelegate : public CabinetDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  // What the shell works with; tests put fakes in.
  struct Collaborators {
    // The notifier, badge, notifications and autostart are used here; any may be null.
    Platform platform;
    // Null: modal dialogs over the main window.
    std::shared_ptr<AlertPresenter> dialogs;
    // Null: what the window system says of the window and the popup.
    std::function<alerts::Foreground()> foreground;
  };
  // `app` may be null (tests build the shell without registering an application).
  static std::shared_ptr<AppDelegate> create(Glib::RefPtr<Gtk::Application> app, Collaborators collaborators);
  ~AppDelegate() override;

  // The launch sequence: window, launch decision, window to the front.
  void launch();
  // A second launch or an activation: brings the window back.
  void reopen();
  void saveWindowState();

  // The cabinet with the stored token, in place of whatever is shown; without a token the
  // sign-in.
  void startCabinet();
  // No cabinet any more, shown or behind the PIN, no card over it, no count; a screen follows.
  void stopCabinet();
  void lock();
  void logout(const std::string& note);
  // The setup card over the cabinet when a step is still needed; `then` runs when the check is over.
  void showSetupIfNeeded(std::function<void()> then = {});
  // The current PIN, then a new one, in the overlay over the running cabinet.
  void changePin();
  void showSettings();

  // CabinetDelegate
  void cabinetRail(double width) override;
  void cabinetSignedOut(const std::string& note) override;

  // What is on screen, for the self-test report and tests.
  using Screen = shell::Screen;
  Screen screen() const { return shell::screenOf(phaseOf(state_)); }
  Gtk::ApplicationWindow& window();
  ScreenFrame* frame();
  Cabinet* cabinet();
  Gtk::Widget* lockView();
  Gtk::Widget* setupView();
  const std::optional<std::string>& badge() const;
  const std::vector<std::string>& notified() const;
  Popup& popup();
  SelfTest* selfTest() { return selfTest_.get(); }
  const Menubar& menubar() const { return menubar_; }
  // This run's downloads, from every cabinet.
  const DownloadsModel& downloads() const { return *downloads_; }

 private:
  AppDelegate(Glib::RefPtr<Gtk::Application> app, Collaborators collaborators);
  void setContent(std::unique_ptr<Gtk::Widget> screen);
  void showLogin(const std::string& note);
  void showPin(bool unlock);
  // The cabinet made (or the warm one taken), wired to the shell and loading, not shown yet;
  // empty without a token or an engine.
  CabinetSlot makeCabinet();
  // The right PIN: the page starts behind it.
  void openCabinet();
  void warmUpCabinet();
  // The cards over the cabinet and where its alerts go, both following the state.
  void makeOverlaysAndAlerts();
  // Locked while a PIN lies over the cabinet, back at the cabinet once it is gone.
  void overlaysChanged();
  void watchForLocking();
  void forgottenPin();
  std::function<void()> onForgot();
  void startSelfTest();
  std::vector<std::string> downloadLines();
  // The first screen is drawn: time for the web engine, then for what waits for it.
  void firstFrameDrawn();
  void readerArrived();
  void refocusSecretForReader();
  // The focus taken away and given back, so that a listening reader says where it is.
  void refocusSoon(std::shared_ptr<Timer>& timer, double delay);
  void connectStatusIcon();
  // «Ответить…» in the status icon's menu while a card waits on the popup and no PIN is up.
  void offerStatusReply();
  MenuCommands menuCommands();
  // The items that need a cabinet follow what is on screen.
  void updateMenu();
  Gtk::Overlay* overlayArea();
  ShownCabinet* shown();
  const Platform& platform() const { return collaborators_.platform; }

  Glib::RefPtr<Gtk::Application> app_;
  Collaborators collaborators_;
  std::shared_ptr<AlertPresenter> dialogs_;
  std::unique_ptr<AppWindows> appWindows_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::shared_ptr<OverlayStack> overlays_;
  std::shared_ptr<AlertRouter> router_;
  ShellState state_;
  std::shared_ptr<SelfTest> selfTest_;
  std::shared_ptr<DownloadsModel> downloads_;
  std::shared_ptr<DownloadProgress> downloadProgress_;
  std::shared_ptr<shell::LockWatch> lockWatch_;  // locks with the desktop and after the idle time
  Menubar menubar_;
  bool notificationsPostponed_ = false;  // "Не сейчас" on the notifications step, no service there
  enum class Engine { notAsked, loading, ready };  // ready: loaded, or its first screen drawn
  Engine engine_ = Engine::notAsked;
  std::shared_ptr<Timer> refocusTimer_, secretRefocusTimer_;
  bool readerListens_ = false;
  std::unique_ptr<SettingsWindow> settingsWindow_;
  std::unique_ptr<Gtk::Window> shortcutsWindow_;
  static constexpr double kRefocusDelay = 0.5;
  static constexpr double kSecretRefocusDelay = 0.1;
};

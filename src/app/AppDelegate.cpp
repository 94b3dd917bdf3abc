#include "app/AppDelegate.h"

#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/text.h>

#include <gdkmm/display.h>

#include "BuildConfig.h"
#include "alerts/Chime.h"
#include "alerts/Popup.h"
#include "app/AlertRouter.h"
#include "app/AppWindows.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/OverlayStack.h"
#include "app/ScreenFrame.h"
#include "app/UpdateCheck.h"
#include "app/rules/ShellRules.h"
#include "cabinet/Cabinet.h"
#include "cabinet/DownloadRow.h"
#include "cabinet/DownloadsButton.h"
#include "platform/core/Autostart.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "platform/core/NotificationPermission.h"
#include "platform/core/ScreenReaderPresence.h"
#include "platform/core/StatusIcon.h"
#include "platform/core/UrlLauncher.h"
#include "engine/CabinetEngine.h"
#include "selftest/SelfTest.h"
#include "selftest/SelfTestBindings.h"
#include "service/API.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsWindow.h"
#include "settings/ShortcutsWindow.h"
#include "setup/SetupModel.h"
#include "signin/LoginView.h"
#include "signin/PinView.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "ui/DeleteLater.h"
#include "ui/Style.h"
#include "store/PrefKeys.h"

// This makes the object and nothing more. The connecting waits for `launch`, because its callbacks
// need `weak_from_this`, which yields nothing until a shared_ptr owns the delegate.
std::shared_ptr<AppDelegate> AppDelegate::create(Glib::RefPtr<Gtk::Application> app, Collaborators collaborators) {
  return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(app), std::move(collaborators)));
}

AppDelegate::AppDelegate(Glib::RefPtr<Gtk::Application> app, Collaborators collaborators)
    : app_(std::move(app)), collaborators_(std::move(collaborators)) {
  downloads_ = std::make_shared<DownloadsModel>();
  dialogs_ = collaborators_.dialogs;
  // The parent window is looked up each time it is needed, since the main window does not exist
  // until `launch`.
  if (!dialogs_)
    dialogs_ = std::make_shared<DialogPresenter>(
        [this]() -> Gtk::Window* { return mainWindow_ ? &mainWindow_->window() : nullptr; });
}

AppDelegate::~AppDelegate() {
  state_.emplace<screens::SignedOut>();  // its cabinets let go while their frame is still there
  appWindows_.reset();
  selfTest_.reset();
  router_.reset();    // takes the popup off the screen
  overlays_.reset();  // out of the frame before the frame goes
  mainWindow_.reset();
}

void AppDelegate::launch() {
  ui::installStyle();
  if (app_) {
    menubar_ = buildMenu(app_, menuCommands());
    appWindows_ = std::make_unique<AppWindows>(app_);
  }
  menubar_.setLoginItemChecked(platform().autostart && platform().autostart->enabled());

  mainWindow_ = std::make_unique<MainWindow>(app_);
  mainWindow_->prepare();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  mainWindow_->activated.connect([weak] {
    // Coming to the front is when a setup step may have become needed.
    MainLoop::current().post(guarded(weak, [](AppDelegate& self) {
      self.showSetupIfNeeded();
      self.refocusSecretForReader();
    }));
  });
  makeOverlaysAndAlerts();
  watchForLocking();

  // Where the engine is linked in it is there already; the program loads it once the first
  // screen is out (or later, should no frame come).
  if (CabinetEngine::loaded()) engine_ = Engine::ready;
  const auto launched = shell::decideLaunch(store::current()) == shell::LaunchScreen::pinUnlock
                            ? shell::Event::launchedSignedIn
                            : shell::Event::launchedSignedOut;
  if (shell::next(phaseOf(state_), launched) == shell::Phase::unlocking)
    showPin(true);
  else
    showLogin("");
  mainWindow_->present();
  connectStatusIcon();
  if (platform().reader) platform().reader->watch(guarded(weak, &AppDelegate::readerArrived));
  if (engine_ == Engine::ready) {
    startSelfTest();
  } else {
    mainWindow_->afterFirstFrame(guarded(weak, &AppDelegate::firstFrameDrawn));
    MainLoop::current().after(2.0, guarded(weak, &AppDelegate::firstFrameDrawn));
  }
}

void AppDelegate::makeOverlaysAndAlerts() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  overlays_ = OverlayStack::create(platform(), guarded(weak, &AppDelegate::overlayArea));
  overlays_->onChange = guarded(weak, &AppDelegate::overlaysChanged);
  // Back to the page once nothing covers it.
  overlays_->focusScreen = guarded(weak, [](AppDelegate& self, Gtk::Widget&) {
    if (Cabinet* cabinet = self.cabinet(); cabinet && cabinet->web()) gtk_widget_grab_focus(GTK_WIDGET(cabinet->web()));
  });
  AlertRouter::Links links;
  links.notifier = collaborators_.platform.notifier;
  links.badge = collaborators_.platform.badge;
  links.quiet = collaborators_.platform.quiet;
  links.statusIcon = collaborators_.platform.statusIcon;
  links.chime = [beep = platform().beep](double volume) { chime::play(beep, volume); };
  links.settings = [] { return SettingsModel(SettingsModel::storageOf(prefs::domain())).alerts(); };
  links.foreground = collaborators_.foreground;
  links.cabinet = guarded(weak, &AppDelegate::cabinet);
  links.locked = guarded(weak, [](AppDelegate& self) { return phaseOf(self.state_) == shell::Phase::locked; });
  router_ = AlertRouter::create(app_, *mainWindow_, std::move(links));
}

// A reader that has just come, or that met this program only now, has missed the focus that
// told what the screen is: it is given again, a moment later, as the operator left it.
void AppDelegate::readerArrived() {
  readerListens_ = true;
  refocusSoon(refocusTimer_, kRefocusDelay);
}

// A reader may take a window's activation after the focus inside it and then stand on the
// window itself, where it echoes each key: while a PIN or password is in the focus, the focus
// is given again after every activation, so the reader is back on the secret field.
void AppDelegate::refocusSecretForReader() {
  if (!readerListens_ || !mainWindow_) return;
  Gtk::Widget* focus = window().get_focus();
  if (focus && gtk_widget_get_ancestor(focus->gobj(), GTK_TYPE_PASSWORD_ENTRY))
    refocusSoon(secretRefocusTimer_, kSecretRefocusDelay);
}

void AppDelegate::refocusSoon(std::shared_ptr<Timer>& timer, double delay) {
  if (timer) timer->cancel();
  timer = MainLoop::current().after(delay, guarded(weak_from_this(), [](AppDelegate& self) {
    if (!self.mainWindow_) return;
    Gtk::Window& window = self.window();
    Gtk::Widget* focus = window.get_focus();
    if (!focus || !window.is_active()) return;
    window.unset_focus();
    if (auto* text = dynamic_cast<Gtk::Text*>(focus))
      text->grab_focus_without_selecting();
    else
      focus->grab_focus();
  }));
}

void AppDelegate::firstFrameDrawn() {
  if (engine_ != Engine::notAsked) return;
  engine_ = Engine::loading;
  CabinetEngine::load(guarded(weak_from_this(), [](AppDelegate& self, CabinetEngine* engine) {
    self.engine_ = Engine::ready;
    if (!engine) return;
    self.startSelfTest();
    self.warmUpCabinet();
  }));
}

void AppDelegate::watchForLocking() {
  auto idleMinutes = [] { return prefs::domain().integer(prefs::keys::kLockAfterIdle); };
  // With the desktop's lock and before sleep unless turned off in «Настройки».
  auto follows = [](DesktopLock::Cause cause) {
    SettingsModel settings(SettingsModel::storageOf(prefs::domain()));
    return cause == DesktopLock::Cause::sleep ? settings.lockBeforeSleep() : settings.lockWithDesktop();
  };
  lockWatch_ = shell::LockWatch::create(platform().desktopLock, idleMinutes, guarded(weak_from_this(), &AppDelegate::lock),
                                        follows);
  // What the operator does in the window counts as presence where the desktop gives no idle time.
  auto touched = [watch = std::weak_ptr(lockWatch_)] {
    if (auto w = watch.lock()) w->touched();
  };
  auto keys = Gtk::EventControllerKey::create();
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect([touched](guint, guint, Gdk::ModifierType) { touched(); return false; },
                                     false);
  auto pointer = Gtk::EventControllerMotion::create();
  pointer->signal_motion().connect([touched](double, double) { touched(); });
  auto clicks = Gtk::GestureClick::create();
  clicks->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  clicks->signal_pressed().connect([touched](int, double, double) { touched(); });
  window().add_controller(keys);
  window().add_controller(pointer);
  window().add_controller(clicks);
}

void AppDelegate::reopen() {
  if (mainWindow_) mainWindow_->presentForActivation();
}

void AppDelegate::saveWindowState() {
  if (mainWindow_) mainWindow_->saveState();
}

Gtk::ApplicationWindow& AppDelegate::window() { return mainWindow_->window(); }
ScreenFrame* AppDelegate::frame() { return mainWindow_ ? mainWindow_->frame() : nullptr; }
Gtk::Widget* AppDelegate::lockView() { return overlays_ ? overlays_->pin() : nullptr; }
Gtk::Widget* AppDelegate::setupView() { return overlays_ ? overlays_->setup() : nullptr; }
const std::optional<std::string>& AppDelegate::badge() const { return router_->badgeLabel(); }
const std::vector<std::string>& AppDelegate::notified() const { return router_->notified(); }
Popup& AppDelegate::popup() { return router_->popup(); }

ShownCabinet* AppDelegate::shown() {
  if (auto* at = std::get_if<screens::AtCabinet>(&state_)) return &at->cabinet;
  if (auto* locked = std::get_if<screens::Locked>(&state_)) return &locked->cabinet;
  return nullptr;
}

Cabinet* AppDelegate::cabinet() {
  ShownCabinet* shown = this->shown();
  return shown ? &shown->view() : nullptr;
}

Gtk::Overlay* AppDelegate::overlayArea() {
  ScreenFrame* frame = this->frame();
  return shown() && frame ? &frame->area() : nullptr;
}

void AppDelegate::setContent(std::unique_ptr<Gtk::Widget> screen) {
  // The new frame replaces the old one with every overlay on it.
  overlays_->removeSetup();
  overlays_->removePin();
  ScreenFrame& frame = mainWindow_->setContent(std::move(screen));
  frame.addToFooter(std::make_unique<DownloadsButton>(downloads_, platform().files, platform().urls));
}

void AppDelegate::showLogin(const std::string& note) {
  stopCabinet();
  state_.emplace<screens::SigningIn>();
  auto showPin = guarded(weak_from_this(), [](AppDelegate& self) {
    if (shell::next(phaseOf(self.state_), shell::Event::signedIn)) self.showPin(false);
  });
  auto model = std::make_shared<std::weak_ptr<LoginModel>>();
  auto onLogin = [showPin, model](const std::string& token, const std::string& email) {
    // Stored even when the shell is gone. Any earlier sign-in goes first, so a token that
    // cannot be written leaves nothing, never the new token beside the old PIN.
    if (!store::wipe() || !store::save("token", token)) {
      store::remove("token");
      if (auto login = model->lock()) login->notStored();
      return;
    }
    prefs::domain().set(prefs::keys::kEmail, email);
    showPin();
  };
  auto login = LoginModel::create(note, onLogin);
  *model = login;
  setContent(std::make_unique<LoginView>(login, platform().urls));
  updateMenu();
}

void AppDelegate::showPin(bool unlock) {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  // The model's answers count only while its screen is the one shown.
  const Lifetime& shown = unlock ? state_.emplace<screens::Unlocking>().shown : state_.emplace<screens::ChoosingPin>().shown;
  const auto done = unlock ? shell::Event::pinDone : shell::Event::pinSet;
  auto onDone = shown.guard(guarded(weak, [done](AppDelegate& self) {
    if (shell::next(phaseOf(self.state_), done)) self.startCabinet();
  }));
  auto model = PinModel::create(unlock, onDone, onForgot(), platform());
  // The right PIN starts the page while the accepted PIN is still on screen.
  model->onAccepted = shown.guard(guarded(weak, &AppDelegate::openCabinet));
  setContent(std::make_unique<PinView>(model));
  updateMenu();
  // The engine starts while the PIN is typed, once the first screen is drawn.
  if (unlock && engine_ == Engine::ready) MainLoop::current().post(guarded(weak, &AppDelegate::warmUpCabinet));
}

void AppDelegate::warmUpCabinet() {
  auto* unlocking = std::get_if<screens::Unlocking>(&state_);
  if (!unlocking || unlocking->warm || unlocking->opened) return;
  CabinetEngine* engine = CabinetEngine::loaded();
  auto token = engine ? store::readToken() : std::nullopt;
  if (!token) return;
  unlocking->warmToken = *token;
  unlocking->warm = CabinetSlot(engine->makeCabinet(*token, platform(), true));
}

std::function<void()> AppDelegate::onForgot() { return guarded(weak_from_this(), &AppDelegate::forgottenPin); }

// A forgotten PIN is not replaced on its own: the whole sign-in is wiped and the operator starts
// again from the sign-in screen.
void AppDelegate::forgottenPin() { logout(shell::kNoteForgotPin); }

CabinetSlot AppDelegate::makeCabinet() {
  auto token = store::readToken();
  if (!token) return {};  // startCabinet goes back to the sign-in
  CabinetEngine* engine = CabinetEngine::get();
  if (!engine) return {};  // said on the standard error; the PIN screen stays
  CabinetSlot view;
  if (auto* unlocking = std::get_if<screens::Unlocking>(&state_)) {
    if (unlocking->warm && unlocking->warmToken == *token) view = CabinetSlot(unlocking->warm.take());
    unlocking->warm.reset();
    unlocking->warmToken.clear();
  }
  if (!view) view = CabinetSlot(engine->makeCabinet(*token, platform(), false));
  if (!downloadProgress_) downloadProgress_ = engine->makeDownloadProgress(downloads_);
  Cabinet& cabinet = *view.get();
  cabinet.delegate = this;
  router_->listen(cabinet);
  if (double zoom = prefs::domain().real(prefs::keys::kZoom); zoom > 0) cabinet.setPageZoom(zoom);
  cabinet.setDownloadProgress(downloadProgress_);
  cabinet.release();
  return view;
}

void AppDelegate::openCabinet() {
  auto* unlocking = std::get_if<screens::Unlocking>(&state_);
  if (!unlocking || unlocking->opened) return;
  CabinetSlot view = makeCabinet();
  unlocking->rail = 0;
  unlocking->opened = std::move(view);
}

void AppDelegate::startCabinet() {
  if (!store::readToken()) {
    showLogin("");  // stops the cabinet first; no file is deleted
    return;
  }
  // The page opened behind the accepted PIN, with what it said of its rail meanwhile.
  CabinetSlot view;
  double rail = 0;
  if (auto* unlocking = std::get_if<screens::Unlocking>(&state_)) {
    view = std::move(unlocking->opened);
    rail = unlocking->rail;
  }
  if (!view) view = makeCabinet();
  if (!view) return;
  Cabinet& cabinet = *view.get();
  setContent(view.take());
  state_.emplace<screens::AtCabinet>(ShownCabinet(cabinet));
  frame()->setRailWidth(rail);
  // The popup's panel is built once the cabinet's first frame is out of the way.
  MainLoop::current().postIdle(guarded(weak_from_this(), [](AppDelegate& self) { self.router_->popup().prepare(); }));
  updateMenu();
  MainLoop::current().post(guarded(weak_from_this(), [](AppDelegate& self) {
    self.showSetupIfNeeded(guarded(self.weak_from_this(), [](AppDelegate& shell) {
      // The start is over then: what only it needed of the program's code can go.
      update::checkUpdate(true, shell.dialogs_, shell.platform().urls, shell.platform().startupOver);
    }));
  }));
}

void AppDelegate::stopCabinet() {
  if (auto* unlocking = std::get_if<screens::Unlocking>(&state_)) {
    unlocking->warm.reset();
    unlocking->warmToken.clear();
    unlocking->opened.reset();
  }
  router_->hidePopup();
  overlays_->endSetup();
  if (shown()) state_.emplace<screens::SignedOut>();
  overlays_->removePin();
  router_->clearBadge();
  updateMenu();
}

void AppDelegate::overlaysChanged() {
  // A PIN laid over the cabinet locks it; its going unlocks it.
  const auto event = overlays_->pin() ? shell::Event::lock : shell::Event::unlocked;
  if (ShownCabinet* shown = this->shown(); shown && shell::next(phaseOf(state_), event)) {
    ShownCabinet cabinet = std::move(*shown);
    if (event == shell::Event::lock)
      state_.emplace<screens::Locked>(std::move(cabinet));
    else
      state_.emplace<screens::AtCabinet>(std::move(cabinet));
  }
  updateMenu();
}

void AppDelegate::updateMenu() {
  const auto phase = phaseOf(state_);
  const bool pin = overlays_ && overlays_->pin();
  menubar_.setCabinet(shell::cabinetShown(phase), pin);
  if (platform().statusIcon) platform().statusIcon->setLockEnabled(shell::lockable(phase) && !pin);
  offerStatusReply();
}

void AppDelegate::offerStatusReply() {
  if (!platform().statusIcon || !router_) return;
  const bool pin = overlays_ && overlays_->pin();
  platform().statusIcon->setReplyOffered(!pin && router_->popup().model().message().has_value());
}

void AppDelegate::lock() {
  if (!overlays_ || !shell::next(phaseOf(state_), shell::Event::lock) || !overlayArea()) return;
  overlays_->lock(onForgot());  // the overlay's change makes it Locked
  router_->hidePopup();
}

void AppDelegate::changePin() {
  // While locked nothing is shown.
  if (overlays_ && shell::next(phaseOf(state_), shell::Event::changePin)) overlays_->changePin(onForgot());
}

void AppDelegate::showSetupIfNeeded(std::function<void()> then) {
  auto finish = [then] {
    if (then) then();
  };
  ShownCabinet* shown = this->shown();
  if (!shown || !overlays_ || overlays_->setup()) return finish();
  auto sameCabinet = shown->run().guard([] { return true; });
  SetupModel::needed(platform(), guarded(weak_from_this(), [sameCabinet, finish](AppDelegate& self,
                                                                               std::optional<SetupModel::Step> step) {
    // Nothing when the cabinet was stopped or replaced meanwhile, or a card came up.
    if (step && sameCabinet() && !self.overlays_->setup() && self.overlayArea()) {
      auto made = std::make_shared<std::weak_ptr<SetupModel>>();
      auto model = SetupModel::create(*step, guarded(self.weak_from_this(), [made](AppDelegate& shell) {
        // Put off without a notification service: not asked again while this client runs.
        if (auto m = made->lock(); m && m->postponed()) shell.notificationsPostponed_ = true;
        shell.overlays_->removeSetup();
        shell.menubar_.setLoginItemChecked(shell.platform().autostart && shell.platform().autostart->enabled());
      }), self.platform());
      *made = model;
      self.overlays_->showSetup(std::move(model));
    }
    finish();
  }), notificationsPostponed_);
}

MenuCommands AppDelegate::menuCommands() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto with = [weak](auto command) { return guarded(weak, std::move(command)); };
  MenuCommands c;
  c.about = with([](AppDelegate& s) { showAbout(&s.window()); });
  c.checkUpdate = with([](AppDelegate& s) { update::checkUpdate(false, s.dialogs_, s.platform().urls); });
  c.toggleLoginItem = with([](AppDelegate& s) {
    if (s.platform().autostart) toggleLoginItem(*s.platform().autostart, *s.dialogs_, s.menubar_);
  });
  c.logout = with([](AppDelegate& s) {
    s.dialogs_->present(logoutAlert(), guarded(s.weak_from_this(), [](AppDelegate& self, int button) {
      if (button == 0) self.logout("");
    }));
  });
  c.showDialogs = with([](AppDelegate& s) {
    s.mainWindow_->present();
    if (Cabinet* cabinet = s.cabinet()) cabinet->open("#/dialogs");
  });
  c.quickReply = with([](AppDelegate& s) {
    if (s.router_) s.router_->popup().quickReply();
  });
  c.openSite = [urls = platform().urls] {
    if (urls) urls->open(api::base().appending("app"));
  };
  c.hide = with([](AppDelegate& s) { s.mainWindow_->hide(); });
  c.quit = with([](AppDelegate& s) {
    s.saveWindowState();
    if (s.app_) s.app_->quit();
  });
  c.preferences = with([](AppDelegate& s) { s.showSettings(); });
  c.shortcuts = with([](AppDelegate& s) {
    if (!s.shortcutsWindow_) s.shortcutsWindow_ = makeShortcutsWindow(&s.window());
    s.shortcutsWindow_->present();
  });
  c.hasCabinet = with([](AppDelegate& s) { return s.cabinet() != nullptr; });
  c.lock = with([](AppDelegate& s) { s.lock(); });
  c.changePin = with([](AppDelegate& s) { s.changePin(); });
  // Offered only while a cabinet is shown.
  c.reload = with([](AppDelegate& s) { s.cabinet()->load(); });
  c.zoomIn = with([](AppDelegate& s) { s.cabinet()->zoom(0.1); });
  c.zoomOut = with([](AppDelegate& s) { s.cabinet()->zoom(-0.1); });
  c.zoomReset = with([](AppDelegate& s) { s.cabinet()->zoom(std::nullopt); });
  return c;
}

void AppDelegate::showSettings() {
  if (!settingsWindow_) {
    SettingsWindow::Links links;
    links.fingerprint = platform().fingerprint;
    links.listen = [beep = platform().beep](double volume) { chime::play(beep, volume); };
    links.email = [] { return store::readToken() ? prefs::domain().string(prefs::keys::kEmail) : std::string(); };
    links.changed = guarded(weak_from_this(), [](AppDelegate& self) {
      if (Cabinet* cabinet = self.cabinet()) cabinet->settingsChanged();
    });
    links.dictionaries = SettingsModel::installedDictionaries();
    settingsWindow_ = std::make_unique<SettingsWindow>(
        std::make_shared<SettingsModel>(SettingsModel::storageOf(prefs::domain())), std::move(links));
    settingsWindow_->set_transient_for(window());
    if (app_) app_->add_window(*settingsWindow_);
  }
  settingsWindow_->present();
}

void AppDelegate::logout(const std::string& note) {
  if (auto token = store::readToken()) {
    // Fire and forget: the local sign-out is complete whatever the service says.
    api::request("/api/auth/logout", "POST", nlohmann::json::object(), *token, [](APIResult) {});
  }
  shell::wipeSignIn(store::current());
  showLogin(note);
}

void AppDelegate::connectStatusIcon() {
  StatusIcon* icon = platform().statusIcon.get();
  if (!icon) return;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  icon->onActivate = guarded(weak, [](AppDelegate& self) {
    const auto state = self.mainWindow_->state();
    if (shell::statusIconClickHides(state.visible, state.minimized, state.focused))
      self.mainWindow_->hide();
    else
      self.mainWindow_->bringForward();
  });
  icon->onOpen = guarded(weak, &AppDelegate::reopen);
  icon->onSettings = guarded(weak, &AppDelegate::showSettings);
  // As the popup's «Быст. ответ»: the card's reply field, with the keyboard.
  icon->onReply = guarded(weak, [](AppDelegate& self) {
    if (self.router_->popup().model().message() && !self.overlays_->pin()) self.router_->popup().openQuick();
  });
  router_->popup().model().changed.connect(guarded(weak, &AppDelegate::offerStatusReply));
  offerStatusReply();
  icon->onLock = guarded(weak, &AppDelegate::lock);
  icon->onQuit = menuCommands().quit;
}

void AppDelegate::cabinetRail(double width) {
  // A cabinet not shown yet: its frame takes the width.
  if (auto* unlocking = std::get_if<screens::Unlocking>(&state_)) unlocking->rail = width;
  if (!shown()) return;
  if (auto* frame = this->frame()) frame->setRailWidth(width);
}

void AppDelegate::cabinetSignedOut(const std::string& note) {
  // Asked before the sign-in screen replaces the cabinet: is the operator looking?
  router_->sessionEnded(note);
  shell::wipeSignIn(store::current());
  showLogin(note);
}

// What the footer's list shows: name, size or reason, and the buttons offered.
std::vector<std::string> AppDelegate::downloadLines() {
  std::vector<std::string> lines;
  auto* frame = this->frame();
  if (auto* button = frame ? dynamic_cast<DownloadsButton*>(frame->footerItem()) : nullptr)
    for (DownloadRow* row : button->rows()) {
      std::string line = row->name().get_text() + ": " + row->status().get_text();
      if (row->offersFile())
        line += " [" + row->showButton().get_label() + ", " + row->openButton().get_label() + "]";
      lines.push_back(line);
    }
  return lines;
}

void AppDelegate::startSelfTest() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  SelfTestBindings b;
  b.webView = guarded(weak, [](AppDelegate& self) -> WebKitWebView* {
    Cabinet* cabinet = self.cabinet();
    return cabinet && !self.overlays_->pin() ? cabinet->web() : nullptr;
  });
  b.lock = guarded(weak, &AppDelegate::lock);
  b.logout = guarded(weak, [](AppDelegate& self) { self.logout(""); });
  b.popup = guarded(weak, [](AppDelegate& self) { return &self.router_->popup(); });
  b.badge = guarded(weak, [](AppDelegate& self) { return self.router_->badgeLabel(); });
  b.notified = guarded(weak, [](AppDelegate& self) { return self.router_->notified(); });
  b.downloads = guarded(weak, &AppDelegate::downloadLines);
  b.windowHidden = guarded(weak, [](AppDelegate& self) { return !self.window().get_visible(); });
  if (CabinetEngine* engine = CabinetEngine::loaded()) selfTest_ = engine->startSelfTest(b, window());
}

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
#include "setup/SetupModel.h"
#include "signin/LoginView.h"
#include "signin/PinView.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "ui/DeleteLater.h"
#include "ui/Style.h"
#include "store/PrefKeys.h"

std::shared_ptr<AppDelegate> AppDelegate::create(Glib::RefPtr<Gtk::Application> app, Collaborators collaborators) {
  return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(app), std::move(collaborators)));
}

AppDelegate::AppDelegate(Glib::RefPtr<Gtk::Application> app, Collaborators collaborators)
    : app_(std::move(app)), collaborators_(std::move(collaborators)) {
  downloads_ = std::make_shared<DownloadsModel>();
  dialogs_ = collaborators_.dialogs;
  if (!dialogs_)
    dialogs_ = std::make_shared<DialogPresenter>(
        [this]() -> Gtk::Window* { return mainWindow_ ? &mainWindow_->window() : nullptr; });
}

AppDelegate::~AppDelegate() {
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
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  mainWindow_->activated.connect([weak] {
    // Coming to the front is when a setup step may have become needed.
    MainLoop::current().post(guarded(weak, [](AppDelegate& self) { self.showSetupIfNeeded(); }));
  });
  overlays_ = OverlayStack::create(platform(), guarded(weak, &AppDelegate::overlayArea));
  overlays_->onChange = guarded(weak, [](AppDelegate& self) { self.updateMenu(); });
  // Back to the page once nothing covers it.
  overlays_->focusScreen = guarded(weak, [](AppDelegate& self, Gtk::Widget&) {
    if (self.cabinet_ && self.cabinet_->web()) gtk_widget_grab_focus(GTK_WIDGET(self.cabinet_->web()));
  });
  AlertRouter::Links links;
  links.notifier = collaborators_.platform.notifier;
  links.badge = collaborators_.platform.badge;
  links.quiet = collaborators_.platform.quiet;
  links.chime = [beep = platform().beep] { chime::play(beep); };
  links.foreground = collaborators_.foreground;
  links.cabinet = guarded(weak, [](AppDelegate& self) { return self.cabinet_; });
  links.locked = guarded(weak, [](AppDelegate& self) { return self.overlays_->pin() != nullptr; });
  router_ = AlertRouter::create(app_, *mainWindow_, std::move(links));
  watchForLocking();

  // Where the engine is linked in it is there already; the program loads it once the first
  // screen is out (or later, should no frame come).
  engineReady_ = CabinetEngine::loaded() != nullptr;
  if (shell::decideLaunch() == shell::LaunchScreen::pinUnlock)
    showPin(true);
  else
    showLogin("");
  mainWindow_->present();
  connectStatusIcon();
  if (platform().reader) platform().reader->watch(guarded(weak, &AppDelegate::readerArrived));
  if (engineReady_) {
    startSelfTest();
  } else {
    mainWindow_->afterFirstFrame(guarded(weak, &AppDelegate::firstFrameDrawn));
    MainLoop::current().after(2.0, guarded(weak, &AppDelegate::firstFrameDrawn));
  }
}

// A reader that has just come, or that met this program only now, has missed the focus that
// told what the screen is: it is given again, a moment later, as the operator left it.
void AppDelegate::readerArrived() {
  if (refocusTimer_) refocusTimer_->cancel();
  refocusTimer_ = MainLoop::current().after(kRefocusDelay, guarded(weak_from_this(), [](AppDelegate& self) {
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
  if (engineAsked_) return;
  engineAsked_ = true;
  CabinetEngine::load(guarded(weak_from_this(), [](AppDelegate& self, CabinetEngine* engine) {
    self.engineReady_ = true;
    if (!engine) return;
    self.startSelfTest();
    self.warmUpCabinet();
  }));
}

void AppDelegate::watchForLocking() {
  lockWatch_ = shell::LockWatch::create(platform().desktopLock, guarded(weak_from_this(), &AppDelegate::lock));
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

Gtk::Overlay* AppDelegate::overlayArea() {
  ScreenFrame* frame = this->frame();
  return cabinet_ && frame ? &frame->area() : nullptr;
}

void AppDelegate::setContent(std::unique_ptr<Gtk::Widget> screen) {
  // The new frame replaces the old one with every overlay on it.
  overlays_->removeSetup();
  overlays_->removePin();
  ScreenFrame& frame = mainWindow_->setContent(std::move(screen));
  ++contentRun_;
  frame.addToFooter(std::make_unique<DownloadsButton>(downloads_, platform().files, platform().urls));
}

void AppDelegate::showLogin(const std::string& note) {
  stopCabinet();
  auto showPin = guarded(weak_from_this(), [](AppDelegate& self) { self.showPin(false); });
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
  screen_ = Screen::login;
  updateMenu();
}

void AppDelegate::showPin(bool unlock) {
  // The model's callbacks count only while its screen is the one shown.
  const unsigned shown = contentRun_ + 1;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto onDone = guarded(weak, [shown](AppDelegate& self) {
    if (self.contentRun_ == shown) self.startCabinet();
  });
  auto model = PinModel::create(unlock, onDone, onForgot(), platform());
  // The right PIN starts the page while the accepted PIN is still on screen.
  model->onAccepted = guarded(weak, [shown](AppDelegate& self) {
    if (self.contentRun_ == shown) self.openCabinet();
  });
  setContent(std::make_unique<PinView>(model));
  screen_ = unlock ? Screen::pinUnlock : Screen::pinCreate;
  updateMenu();
  // The engine starts while the PIN is typed, once the first screen is drawn.
  if (unlock && engineReady_)
    MainLoop::current().post(guarded(weak, [](AppDelegate& self) { self.warmUpCabinet(); }));
}

void AppDelegate::warmUpCabinet() {
  if (screen_ != Screen::pinUnlock || cabinet_ || warmCabinet_ || openedCabinet_) return;
  CabinetEngine* engine = CabinetEngine::loaded();
  auto token = engine ? store::readToken() : std::nullopt;
  if (!token) return;
  warmToken_ = *token;
  warmCabinet_ = engine->makeCabinet(*token, platform(), true);
}

void AppDelegate::dropWarmCabinet() {
  warmToken_.clear();
  if (warmCabinet_) ui::deleteLater(std::move(warmCabinet_));
}

std::function<void()> AppDelegate::onForgot() { return guarded(weak_from_this(), &AppDelegate::forgottenPin); }

void AppDelegate::forgottenPin() { logout(shell::kNoteForgotPin); }

void AppDelegate::openCabinet() {
  if (openedCabinet_) return;
  auto token = store::readToken();
  if (!token) return;  // startCabinet goes back to the sign-in
  CabinetEngine* engine = CabinetEngine::get();
  if (!engine) return;  // said on the standard error; the PIN screen stays
  std::unique_ptr<Cabinet> view;
  if (warmCabinet_ && warmToken_ == *token) view = std::move(warmCabinet_);
  dropWarmCabinet();
  if (!view) view = engine->makeCabinet(*token, platform(), false);
  if (!downloadProgress_) downloadProgress_ = engine->makeDownloadProgress(downloads_);
  view->delegate = this;
  if (double zoom = prefs::domain().real(prefs::keys::kZoom); zoom > 0) view->setPageZoom(zoom);
  view->onSound = guarded(weak_from_this(), [](AppDelegate& self) { self.router_->sound(); });
  view->setDownloadProgress(downloadProgress_);
  railWidth_ = 0;
  view->release();
  openedCabinet_ = std::move(view);
}

void AppDelegate::dropOpenedCabinet() {
  if (!openedCabinet_) return;
  openedCabinet_->delegate = nullptr;
  openedCabinet_->stopLoading();
  ui::deleteLater(std::move(openedCabinet_));
}

void AppDelegate::startCabinet() {
  auto token = store::readToken();
  if (!token) {
    showLogin("");  // stops the cabinet first; no file is deleted
    return;
  }
  openCabinet();
  if (!openedCabinet_) return;
  Cabinet* raw = openedCabinet_.get();
  setContent(std::move(openedCabinet_));
  cabinet_ = raw;
  // What the page said of its rail before it was shown.
  frame()->setRailWidth(railWidth_);
  // The popup's panel is built once the cabinet's first frame is out of the way.
  MainLoop::current().postIdle(guarded(weak_from_this(), [](AppDelegate& self) { self.router_->popup().prepare(); }));
  screen_ = Screen::cabinet;
  ++cabinetRun_;
  updateMenu();
  MainLoop::current().post(guarded(weak_from_this(), [](AppDelegate& self) {
    self.showSetupIfNeeded(guarded(self.weak_from_this(), [](AppDelegate& shell) {
      update::checkUpdate(true, shell.dialogs_, shell.platform().urls);
    }));
  }));
}

void AppDelegate::stopCabinet() {
  dropWarmCabinet();
  dropOpenedCabinet();
  router_->hidePopup();
  overlays_->endSetup();
  if (cabinet_) {
    cabinet_->stopLoading();
    cabinet_->delegate = nullptr;
  }
  cabinet_ = nullptr;
  overlays_->removePin();
  router_->clearBadge();
  if (platform().statusIcon) platform().statusIcon->setCounts(0, 0);
  updateMenu();
}

void AppDelegate::updateMenu() {
  const bool pin = overlays_ && overlays_->pin();
  menubar_.setCabinet(cabinet_ != nullptr, pin);
  if (platform().statusIcon) platform().statusIcon->setLockEnabled(cabinet_ != nullptr && !pin);
  offerStatusReply();
}

void AppDelegate::offerStatusReply() {
  if (!platform().statusIcon || !router_) return;
  const bool pin = overlays_ && overlays_->pin();
  platform().statusIcon->setReplyOffered(!pin && router_->popup().model().message().has_value());
}

void AppDelegate::lock() {
  if (!overlays_ || overlays_->pin() || !overlayArea()) return;
  overlays_->lock(onForgot());
  router_->hidePopup();
}

void AppDelegate::changePin() {
  if (overlays_) overlays_->changePin(onForgot());  // while locked nothing is shown
}

void AppDelegate::showSetupIfNeeded(std::function<void()> then) {
  auto finish = [then] {
    if (then) then();
  };
  if (!cabinet_ || !overlays_ || overlays_->setup()) return finish();
  const unsigned asked = cabinetRun_;
  SetupModel::needed(platform(), guarded(weak_from_this(), [asked, finish](AppDelegate& self,
                                                                         std::optional<SetupModel::Step> step) {
    // Nothing when the cabinet was stopped or replaced meanwhile, or a card came up.
    if (step && self.cabinetRun_ == asked && !self.overlays_->setup() && self.overlayArea()) {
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
    if (s.cabinet_) s.cabinet_->open("#/dialogs");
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
  c.hasCabinet = with([](AppDelegate& s) { return s.cabinet_ != nullptr; });
  c.lock = with([](AppDelegate& s) { s.lock(); });
  c.changePin = with([](AppDelegate& s) { s.changePin(); });
  c.reload = with([](AppDelegate& s) { s.cabinet_->load(); });
  c.zoomIn = with([](AppDelegate& s) { s.cabinet_->zoom(0.1); });
  c.zoomOut = with([](AppDelegate& s) { s.cabinet_->zoom(-0.1); });
  c.zoomReset = with([](AppDelegate& s) { s.cabinet_->zoom(std::nullopt); });
  return c;
}

void AppDelegate::logout(const std::string& note) {
  if (auto token = store::readToken()) {
    // Fire and forget: the local sign-out is complete whatever the service says.
    api::request("/api/auth/logout", "POST", nlohmann::json::object(), *token, [](APIResult) {});
  }
  shell::wipeSignIn();
  showLogin(note);
}

void AppDelegate::cabinetBadge(long long count) { router_->badge(count); }

void AppDelegate::cabinetCounts(long long unread, long long inbox) {
  if (platform().statusIcon) platform().statusIcon->setCounts(unread, inbox);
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
  railWidth_ = width;
  if (!cabinet_) return;  // a cabinet not shown yet: its frame takes the width
  if (auto* frame = this->frame()) frame->setRailWidth(width);
}

void AppDelegate::cabinetSignedOut(const std::string& note) {
  // Asked before the sign-in screen replaces the cabinet: is the operator looking?
  router_->sessionEnded(note);
  shell::wipeSignIn();
  showLogin(note);
}

void AppDelegate::cabinetNotify(const std::string& title, const std::string& body, const std::string& route,
                                const std::optional<IncomingMessage>& message) {
  router_->notify(title, body, route, message);
}

void AppDelegate::cabinetActionResult(const std::string& req, bool ok, const std::optional<std::string>& message) {
  router_->actionResult(req, ok, message);
}

void AppDelegate::startSelfTest() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  SelfTestBindings b;
  b.webView = guarded(weak, [](AppDelegate& self) -> WebKitWebView* {
    return self.cabinet_ && !self.overlays_->pin() ? self.cabinet_->web() : nullptr;
  });
  b.lock = guarded(weak, &AppDelegate::lock);
  b.logout = guarded(weak, [](AppDelegate& self) { self.logout(""); });
  b.popup = guarded(weak, [](AppDelegate& self) { return &self.router_->popup(); });
  b.badge = guarded(weak, [](AppDelegate& self) { return self.router_->badgeLabel(); });
  b.notified = guarded(weak, [](AppDelegate& self) { return self.router_->notified(); });
  b.downloads = guarded(weak, [](AppDelegate& self) {
    std::vector<std::string> lines;
    auto* frame = self.frame();
    // What the footer's list shows: name, size or reason, and the buttons offered.
    if (auto* button = frame ? dynamic_cast<DownloadsButton*>(frame->footerItem()) : nullptr)
      for (DownloadRow* row : button->rows()) {
        std::string line = row->name().get_text() + ": " + row->status().get_text();
        if (row->offersFile())
          line += " [" + row->showButton().get_label() + ", " + row->openButton().get_label() + "]";
        lines.push_back(line);
      }
    return lines;
  });
  b.windowHidden = guarded(weak, [](AppDelegate& self) { return !self.window().get_visible(); });
  if (CabinetEngine* engine = CabinetEngine::loaded()) selfTest_ = engine->startSelfTest(b, window());
}

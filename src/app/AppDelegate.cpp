#include "app/AppDelegate.h"

#include <giomm/simpleaction.h>

#include "app/ScreenFrame.h"
#include "app/rules/ShellRules.h"
#include "app/rules/WindowState.h"
#include "alerts/Chime.h"
#include "app/Dialogs.h"
#include "app/UpdateCheck.h"
#include "platform/core/Autostart.h"
#include "setup/SetupView.h"
#include "alerts/Popup.h"
#include "alerts/PopupView.h"
#include "selftest/SelfTest.h"
#include "selftest/rules/Commands.h"
#include "cabinet/CabinetView.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Notifier.h"
#include "platform/core/UrlLauncher.h"
#include "platform/linux/X11Window.h"
#include "service/API.h"
#include "signin/LoginView.h"
#include "signin/PinView.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "ui/DeleteLater.h"
#include "ui/Style.h"

std::shared_ptr<AppDelegate> AppDelegate::create(Glib::RefPtr<Gtk::Application> app, Platform platform) {
  return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(app), std::move(platform)));
}

AppDelegate::AppDelegate(Glib::RefPtr<Gtk::Application> app, Platform platform)
    : app_(std::move(app)), platform_(std::move(platform)), popup_(Popup::create()) {
  alerts = std::make_shared<DialogPresenter>([this] { return window_.get(); });
}

AppDelegate::~AppDelegate() {
  selfTest_.reset();
  popup_->hide();
  if (lockView_ && lockView_->get_parent()) lockView_->unparent();
  if (window_) window_->unset_child();
}

void AppDelegate::launch() {
  ui::installStyle();
  if (app_) menubar_ = buildMenu(app_, menuCommands());
  menubar_.setLoginItemChecked(platform_.autostart && platform_.autostart->enabled());
  makeWindow();
  setupPopup();
  if (shell::decideLaunch() == shell::LaunchScreen::pinUnlock)
    showPin(true);
  else
    showLogin("");
  window_->present();
  setupSelfTest();
}

void AppDelegate::reopen() {
  if (window_) window_->present();
}

void AppDelegate::makeWindow() {
  window_ = std::make_unique<Gtk::ApplicationWindow>();
  if (app_) {
    app_->add_window(*window_);
    app_->hold();  // a hidden window must not end the application
  }
  window_->set_title("Quorix");
  window_->add_css_class("quorix-main");
  window_->set_size_request(WindowState::kMinWidth, WindowState::kMinHeight);
  auto state = WindowState::load();
  window_->set_default_size(state.width, state.height);
  if (state.maximized) window_->maximize();
  std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  window_->property_is_active().signal_changed().connect([this, weakSelf] {
    if (!window_->is_active()) return;
    x11::setUrgent(*window_, false);
    // Coming to the front is when a setup step may have become needed.
    MainLoop::current().post([weakSelf] {
      if (auto self = weakSelf.lock()) self->showSetupIfNeeded();
    });
  });
  // Closing only hides the window: the cabinet keeps running and alerts keep coming.
  window_->set_hide_on_close(false);
  window_->signal_close_request().connect(
      [this] {
        saveWindowState();
        window_->set_visible(false);
        return true;
      },
      false);

  if (app_) {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto openRoute = Gio::SimpleAction::create("open-route", Glib::VARIANT_TYPE_STRING);
    openRoute->signal_activate().connect([weak](const Glib::VariantBase& target) {
      auto self = weak.lock();
      if (!self) return;
      std::optional<std::string> route;
      if (target.gobj() && g_variant_is_of_type(const_cast<GVariant*>(target.gobj()), G_VARIANT_TYPE_STRING))
        route = g_variant_get_string(const_cast<GVariant*>(target.gobj()), nullptr);
      self->openFromNotification(route);
    });
    app_->add_action(openRoute);
  }
}

void AppDelegate::saveWindowState() {
  if (!window_) return;
  WindowState state;
  state.maximized = window_->is_maximized();
  if (!state.maximized) {
    int w = 0, h = 0;
    window_->get_default_size(w, h);
    if (w > 0) state.width = w;
    if (h > 0) state.height = h;
  } else {
    auto previous = WindowState::load();
    state.width = previous.width;
    state.height = previous.height;
  }
  state.save();
}

void AppDelegate::retire(std::unique_ptr<Gtk::Widget> widget) { ui::deleteLater(std::move(widget)); }

void AppDelegate::setContent(std::unique_ptr<Gtk::Widget> screen) {
  removeSetupView();
  // The new frame replaces the old one with every overlay on it.
  if (lockView_) {
    if (lockView_->get_parent()) lockView_->unparent();
    retire(std::move(lockView_));
  }
  auto old = std::move(frame_);
  frame_ = std::make_unique<ScreenFrame>(std::move(screen));
  window_->set_child(*frame_);
  retire(std::move(old));
}

void AppDelegate::showLogin(const std::string& note) {
  stopCabinet();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto onLogin = [weak](const std::string& token, const std::string& email) {
    // Stored even when the shell is gone.
    Store::save("token", token);
    Prefs::domain().set("email", email);
    if (auto self = weak.lock()) self->showPin(false);
  };
  setContent(std::make_unique<LoginView>(LoginModel::create(note, onLogin), platform_.urls));
  screen_ = Screen::login;
}

void AppDelegate::showPin(bool unlock) {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto onDone = [weak] {
    if (auto self = weak.lock()) self->startCabinet();
  };
  auto onForgot = [weak] {
    if (auto self = weak.lock()) self->forgottenPin();
  };
  setContent(std::make_unique<PinView>(PinModel::create(unlock, onDone, onForgot, platform_)));
  screen_ = unlock ? Screen::pinUnlock : Screen::pinCreate;
}

void AppDelegate::forgottenPin() { logout(shell::kNoteForgotPin); }

void AppDelegate::startCabinet() {
  auto token = Store::readToken();
  if (!token) {
    showLogin("");  // stops the cabinet first; no file is deleted
    return;
  }
  auto view = std::make_unique<CabinetView>(*token, platform_);
  view->delegate = this;
  if (double zoom = Prefs::domain().real("zoom"); zoom > 0) view->setPageZoom(zoom);
  view->onSound = [beep = platform_.beep] { Chime::play(beep); };
  CabinetView* raw = view.get();
  setContent(std::move(view));
  cabinet_ = raw;
  screen_ = Screen::cabinet;
  ++cabinetRun_;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  MainLoop::current().post([weak] {
    if (auto self = weak.lock())
      self->showSetupIfNeeded([weak] {
        if (auto shell = weak.lock()) update::checkUpdate(true, shell->alerts, shell->platform_.urls);
      });
  });
}

void AppDelegate::stopCabinet() {
  hidePopup();
  if (setupModel_ && setupModel_->timer()) setupModel_->timer()->cancel();
  setupModel_.reset();
  removeSetupView();
  if (cabinet_) {
    cabinet_->stopLoading();
    cabinet_->delegate = nullptr;
  }
  cabinet_ = nullptr;
  if (lockView_) {
    if (lockView_->get_parent()) lockView_->unparent();
    retire(std::move(lockView_));
  }
  if (badge_ && platform_.badge) platform_.badge->set(std::nullopt);
  badge_.reset();
}

void AppDelegate::lock() {
  if (!cabinet_ || lockView_ || !frame_) return;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto onDone = [weak] {
    if (auto self = weak.lock()) self->removeLockView();
  };
  auto onForgot = [weak] {
    if (auto self = weak.lock()) self->forgottenPin();
  };
  lockView_ = std::make_unique<PinView>(PinModel::create(true, onDone, onForgot, platform_));
  addOverlay(*lockView_);
  hidePopup();
}

void AppDelegate::changePin() {
  if (!cabinet_ || lockView_ || !frame_) return;  // while locked nothing is shown
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto onForgot = [weak] {
    if (auto self = weak.lock()) self->forgottenPin();
  };
  auto onCurrent = [weak] {
    auto self = weak.lock();
    if (!self || !self->cabinet_) return;
    self->removeLockView();
    auto onDone = [weak] {
      if (auto shell = weak.lock()) shell->removeLockView();
    };
    // No way out while choosing the new PIN.
    self->lockView_ = std::make_unique<PinView>(PinModel::create(false, onDone, [] {}, self->platform_));
    self->addOverlay(*self->lockView_);
  };
  lockView_ = std::make_unique<PinView>(PinModel::create(true, onCurrent, onForgot, platform_));
  addOverlay(*lockView_);
}

void AppDelegate::addOverlay(Gtk::Widget& overlay) {
  overlay.add_css_class("quorix-overlay");
  frame_->area().add_overlay(overlay);
}

Gtk::Widget* AppDelegate::setupView() { return setupView_.get(); }

void AppDelegate::removeSetupView() {
  if (!setupView_) return;
  if (setupView_->get_parent()) setupView_->unparent();
  retire(std::move(setupView_));
}

void AppDelegate::showSetupIfNeeded(std::function<void()> then) {
  auto finish = [then] {
    if (then) then();
  };
  if (!cabinet_ || setupView_) return finish();
  const unsigned asked = cabinetRun_;
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  SetupModel::needed(platform_, [weak, asked, finish](std::optional<SetupModel::Step> step) {
    auto self = weak.lock();
    if (!self) return;
    // Nothing when the cabinet was stopped or replaced meanwhile, or a card came up.
    if (step && self->cabinet_ && self->cabinetRun_ == asked && !self->setupView_ && self->frame_) {
      self->setupModel_ = SetupModel::create(
          *step,
          [weak] {
            auto shell = weak.lock();
            if (!shell) return;
            shell->removeSetupView();
            shell->menubar_.setLoginItemChecked(shell->platform_.autostart && shell->platform_.autostart->enabled());
          },
          self->platform_);
      self->setupView_ = std::make_unique<SetupView>(self->setupModel_);
      auto& area = self->frame_->area();
      // The PIN overlay stays on top whichever came first.
      if (self->lockView_ && self->lockView_->get_parent()) {
        area.remove_overlay(*self->lockView_);
        area.add_overlay(*self->setupView_);
        area.add_overlay(*self->lockView_);
      } else {
        area.add_overlay(*self->setupView_);
      }
    }
    finish();
  });
}

MenuCommands AppDelegate::menuCommands() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto with = [weak](std::function<void(AppDelegate&)> command) {
    return [weak, command] {
      if (auto self = weak.lock()) command(*self);
    };
  };
  MenuCommands c;
  c.about = with([](AppDelegate& s) { showAbout(s.window_.get()); });
  c.checkUpdate = with([](AppDelegate& s) { update::checkUpdate(false, s.alerts, s.platform_.urls); });
  c.toggleLoginItem = with([](AppDelegate& s) {
    if (s.platform_.autostart) toggleLoginItem(*s.platform_.autostart, *s.alerts, s.menubar_);
  });
  c.logout = with([weak](AppDelegate& s) {
    s.alerts->present(logoutAlert(), [weak](int button) {
      if (button != 0) return;
      if (auto self = weak.lock()) self->logout("");
    });
  });
  c.showDialogs = with([](AppDelegate& s) {
    s.window_->present();
    if (s.cabinet_) s.cabinet_->open("#/dialogs");
  });
  c.openSite = [urls = platform_.urls] {
    if (urls) urls->open(API::base().appending("app"));
  };
  c.hide = with([](AppDelegate& s) {
    s.saveWindowState();
    s.window_->set_visible(false);
  });
  c.quit = with([](AppDelegate& s) {
    s.saveWindowState();
    if (s.app_) s.app_->quit();
  });
  c.hasCabinet = [weak] {
    auto self = weak.lock();
    return self && self->cabinet_;
  };
  c.lock = with([](AppDelegate& s) { s.lock(); });
  c.changePin = with([](AppDelegate& s) { s.changePin(); });
  c.reload = with([](AppDelegate& s) { s.cabinet_->load(); });
  c.zoomIn = with([](AppDelegate& s) { s.cabinet_->zoom(0.1); });
  c.zoomOut = with([](AppDelegate& s) { s.cabinet_->zoom(-0.1); });
  c.zoomReset = with([](AppDelegate& s) { s.cabinet_->zoom(std::nullopt); });
  return c;
}

void AppDelegate::removeLockView() {
  if (!lockView_) return;
  if (frame_ && lockView_->get_parent()) frame_->area().remove_overlay(*lockView_);
  retire(std::move(lockView_));
}

void AppDelegate::logout(const std::string& note) {
  if (auto token = Store::readToken()) {
    // Fire and forget: the local sign-out is complete whatever the service says.
    API::request("/api/auth/logout", "POST", nlohmann::json::object(), *token, [](APIResult) {});
  }
  shell::wipeSignIn();
  showLogin(note);
}

void AppDelegate::cabinetBadge(long long count) {
  badge_ = shell::badgeLabel(count);
  if (platform_.badge) platform_.badge->set(badge_ ? std::optional<long long>(count) : std::nullopt);
}

void AppDelegate::cabinetRail(double width) {
  if (frame_) frame_->setRailWidth(width);
}

void AppDelegate::cabinetSignedOut(const std::string& note) {
  shell::wipeSignIn();
  showLogin(note);
}

void AppDelegate::setupPopup() {
  popup_->anchor = window_.get();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto& model = popup_->model();
  model.onClose = [weak] {
    if (auto self = weak.lock()) self->hidePopup();
  };
  model.onAnswer = [weak](const IncomingMessage& m) {
    auto self = weak.lock();
    if (!self) return;
    self->hidePopup();
    self->window_->present();
    if (self->cabinet_) self->cabinet_->run("answer", {m.id, m.tab, "answer"});
  };
  model.onReply = [weak](const IncomingMessage& m, const std::string& text) {
    auto self = weak.lock();
    if (self && self->cabinet_) self->cabinet_->run("reply", {m.id, m.tab, text, "reply"});
  };
}

void AppDelegate::setupSelfTest() {
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  selfTest_ = SelfTest::create(*window_, [weak]() -> WebKitWebView* {
    auto self = weak.lock();
    return self && self->cabinet_ && !self->lockView_ ? self->cabinet_->web() : nullptr;
  });
  if (!selfTest_) return;
  auto& actions = selfTest_->actions;
  actions["lock"] = [weak] {
    if (auto self = weak.lock()) self->lock();
  };
  actions["logout"] = [weak] {
    if (auto self = weak.lock()) self->logout("");
  };
  actions["popup-quick"] = [weak] {
    if (auto self = weak.lock()) {
      self->popup_->model().setQuick(true);
      self->popup_->focus();
    }
  };
  // Sent as it is, even when empty: the harness checks the page's answer, not the card's rule.
  actions["popup-send"] = [weak] {
    auto self = weak.lock();
    if (!self || !self->popup_->model().message()) return;
    auto& model = self->popup_->model();
    model.setSending(true);
    model.onReply(*model.message(), model.text());
  };
  actions["popup-answer"] = [weak] {
    auto self = weak.lock();
    if (self && self->popup_->model().message()) self->popup_->model().onAnswer(*self->popup_->model().message());
  };
  selfTest_->state = [weak] {
    auto self = weak.lock();
    if (!self) return std::string();
    return selftest::stateReport(self->badge_, self->notified_, !self->window_->get_visible());
  };
  selfTest_->setText = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->popup_->model().setText(text);
  };
  selfTest_->extra = [weak]() -> Gtk::Widget* {
    auto self = weak.lock();
    return self ? self->popup_->view() : nullptr;
  };
}

void AppDelegate::hidePopup() {
  popup_->hide();
  popup_->model().setMessage(std::nullopt);
}

alerts::Foreground AppDelegate::windowForeground() {
  if (foreground) return foreground();
  alerts::Foreground f;
  bool panelActive = popup_->panel() && popup_->panel()->is_active();
  f.windowFocused = window_ && window_->is_active();
  f.appActive = f.windowFocused || panelActive;
  f.windowVisible = window_ && window_->get_visible() && window_->get_mapped();
  if (window_) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_->gobj()));
    if (surface && GDK_IS_TOPLEVEL(surface))
      f.windowMinimized = (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
  }
  return f;
}

void AppDelegate::cabinetNotify(const std::string& title, const std::string& body, const std::string& route,
                                const std::optional<IncomingMessage>& message) {
  if (alerts::suppressed(windowForeground())) return;
  if (message && !lockView_) popup_->show(*message);
  notified_.push_back(alerts::notifiedLine(title, body));
  if (window_) x11::setUrgent(*window_, true);
  if (platform_.notifier) platform_.notifier->post(route, title, alerts::firstCharacters(body, alerts::kNotificationBodyLimit), route);
}

void AppDelegate::openFromNotification(const std::optional<std::string>& route) {
  if (!window_) return;
  window_->present();
  if (route && cabinet_) cabinet_->open(*route);
}

void AppDelegate::cabinetActionResult(const std::string& req, bool ok, const std::optional<std::string>& message) {
  if (req == "reply") popup_->replied(ok, message);
}

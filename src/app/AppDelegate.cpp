#include "app/AppDelegate.h"

#include <gdkmm/display.h>
#include <giomm/simpleaction.h>

#include "app/ScreenFrame.h"
#include "app/rules/ShellRules.h"
#include "app/rules/WindowState.h"
#include "cabinet/CabinetView.h"
#include "platform/core/Facades.h"
#include "platform/core/MainLoop.h"
#include "service/API.h"
#include "signin/LoginPlaceholder.h"
#include "signin/PinPlaceholder.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "ui/Style.h"

std::shared_ptr<AppDelegate> AppDelegate::create(Glib::RefPtr<Gtk::Application> app) {
  return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(app)));
}

AppDelegate::AppDelegate(Glib::RefPtr<Gtk::Application> app) : app_(std::move(app)) {}

AppDelegate::~AppDelegate() {
  if (lockView_ && lockView_->get_parent()) lockView_->unparent();
  if (window_) window_->unset_child();
}

void AppDelegate::launch() {
  ui::installStyle();
  facades().beep = [] {
    if (auto display = Gdk::Display::get_default()) display->beep();
  };
  makeWindow();
  if (shell::decideLaunch() == shell::LaunchScreen::pinUnlock)
    showPin(true);
  else
    showLogin("");
  window_->present();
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
    auto quit = Gio::SimpleAction::create("quit");
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    quit->signal_activate().connect([weak](const Glib::VariantBase&) {
      if (auto self = weak.lock()) {
        self->saveWindowState();
        if (self->app_) self->app_->quit();
      }
    });
    app_->add_action(quit);
    app_->set_accel_for_action("app.quit", "<Primary>q");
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

void AppDelegate::retire(std::unique_ptr<Gtk::Widget> widget) {
  if (!widget) return;
  std::shared_ptr<Gtk::Widget> held(std::move(widget));
  MainLoop::current().post([held] {});
}

void AppDelegate::setContent(std::unique_ptr<Gtk::Widget> screen) {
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
    Prefs::d().set("email", email);
    if (auto self = weak.lock()) self->showPin(false);
  };
  setContent(std::make_unique<LoginPlaceholder>(LoginModel::create(note, onLogin)));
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
  setContent(std::make_unique<PinPlaceholder>(PinModel::create(unlock, onDone, onForgot)));
  screen_ = unlock ? Screen::pinUnlock : Screen::pinCreate;
}

void AppDelegate::forgottenPin() { logout(shell::kNoteForgotPin); }

void AppDelegate::startCabinet() {
  auto token = Store::readToken();
  if (!token) {
    showLogin("");  // stops the cabinet first; no file is deleted
    return;
  }
  auto view = std::make_unique<CabinetView>(*token);
  view->delegate = this;
  if (double zoom = Prefs::d().real("zoom"); zoom > 0) view->setZoom(zoom);
  CabinetView* raw = view.get();
  setContent(std::move(view));
  cabinet_ = raw;
  screen_ = Screen::cabinet;
}

void AppDelegate::stopCabinet() {
  if (cabinet_) {
    cabinet_->stopLoading();
    cabinet_->delegate = nullptr;
  }
  cabinet_ = nullptr;
  if (lockView_) {
    if (lockView_->get_parent()) lockView_->unparent();
    retire(std::move(lockView_));
  }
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
  lockView_ = std::make_unique<PinPlaceholder>(PinModel::create(true, onDone, onForgot));
  lockView_->add_css_class("quorix-overlay");
  frame_->area().add_overlay(*lockView_);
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

void AppDelegate::cabinetBadge(long long count) { badge_ = shell::badgeLabel(count); }

void AppDelegate::cabinetRail(double width) {
  if (frame_) frame_->setRailWidth(width);
}

void AppDelegate::cabinetSignedOut(const std::string& note) {
  shell::wipeSignIn();
  showLogin(note);
}

void AppDelegate::cabinetNotify(const std::string&, const std::string&, const std::string&,
                                const IncomingMessage&) {}

void AppDelegate::cabinetActionResult(const std::string&, bool, const std::string&) {}

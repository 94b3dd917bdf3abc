#include "app/MainWindow.h"

#include "ui/DeleteLater.h"
#include "app/ScreenFrame.h"
#include "app/rules/WindowState.h"
#include "platform/linux/X11Window.h"

MainWindow::MainWindow(Glib::RefPtr<Gtk::Application> app) : window_(std::make_unique<Gtk::ApplicationWindow>()) {
  if (app) {
    app->add_window(*window_);
    app->hold();  // a hidden window must not end the application
  }
  window_->set_title("Quorix");
  window_->add_css_class("quorix-main");
  window_->set_size_request(WindowState::kMinWidth, WindowState::kMinHeight);
  auto state = WindowState::load();
  window_->set_default_size(state.width, state.height);
  if (state.maximized) window_->maximize();
  window_->property_is_active().signal_changed().connect([this] {
    if (!window_->is_active()) return;
    x11::setUrgent(*window_, false);
    activated.emit();
  });
  // Closing only hides the window: the cabinet keeps running and alerts keep coming.
  window_->set_hide_on_close(false);
  window_->signal_close_request().connect(
      [this] {
        hide();
        return true;
      },
      false);
}

MainWindow::~MainWindow() { window_->unset_child(); }

ScreenFrame& MainWindow::setContent(std::unique_ptr<Gtk::Widget> screen) {
  auto old = std::move(frame_);
  frame_ = std::make_unique<ScreenFrame>(std::move(screen));
  window_->set_child(*frame_);
  ui::deleteLater(std::move(old));
  return *frame_;
}

void MainWindow::present() { window_->present(); }

void MainWindow::hide() {
  saveState();
  window_->set_visible(false);
}

void MainWindow::saveState() {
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

void MainWindow::setUrgent(bool urgent) { x11::setUrgent(*window_, urgent); }

MainWindow::State MainWindow::state() const {
  State s;
  s.focused = window_->is_active();
  s.visible = window_->get_visible() && window_->get_mapped();
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_->gobj()));
  if (surface && GDK_IS_TOPLEVEL(surface))
    s.minimized = (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
  return s;
}

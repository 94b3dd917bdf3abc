#include "app/MainWindow.h"

#include <utility>

#include "ui/Accessible.h"
#include "ui/DeleteLater.h"
#include "platform/core/MainLoop.h"
#include "app/AppWindows.h"
#include "app/ScreenFrame.h"
#include "app/rules/WindowPlacement.h"
#include "app/rules/WindowState.h"
#include "store/Store.h"
#include "platform/core/WindowSystem.h"

namespace {

std::vector<shell::Area> workAreas() {
  std::vector<shell::Area> out;
  for (const auto& area : WindowSystem::current().workAreas()) out.push_back({area.x, area.y, area.width, area.height});
  return out;
}

}  // namespace

MainWindow::MainWindow(Glib::RefPtr<Gtk::Application> app) : window_(std::make_unique<Gtk::ApplicationWindow>()) {
  if (app) {
    // Not add_window: gtkmm would drop the window from the application at its first hide, and
    // with it the menu bar and every accelerator.
    AppWindows::keep(*window_, app);
    app->hold();  // a hidden window must not end the application
  }
  window_->set_show_menubar(true);
  window_->signal_map().connect([this] { ui::a11y::nameMenus(*window_); });
  window_->set_title("Quorix");
  window_->add_css_class("quorix-main");
  auto state = WindowState::load(store::current());
  position_ = state.position;
  auto placed = shell::placeWindow(state, workAreas());
  window_->set_size_request(placed.minWidth, placed.minHeight);
  window_->set_default_size(placed.width, placed.height);
  if (state.maximized) window_->maximize();
  window_->property_is_active().signal_changed().connect([this] {
    if (!window_->is_active()) return;
    WindowSystem::current().setUrgent(*window_, false);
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

void MainWindow::afterFirstFrame(std::function<void()> task) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_->gobj()));
  if (!clock) return MainLoop::current().postIdle(std::move(task));
  auto* pending = new std::function<void()>(std::move(task));
  g_signal_connect_data(
      clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* clock, gpointer data) {
        auto* task = static_cast<std::function<void()>*>(data);
        // After the frame is out: idle comes once GTK has handed it to the display.
        if (*task) MainLoop::current().postIdle(std::exchange(*task, nullptr));
        g_signal_handlers_disconnect_by_data(clock, data);
      }),
      pending, +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      GConnectFlags(0));
}

void MainWindow::prepare() {
  if (window_->get_visible()) return;
  gtk_widget_realize(GTK_WIDGET(window_->gobj()));
  if (WindowSystem::current().placesWindows(*window_)) WindowSystem::current().askFrameExtents(*window_);
}

void MainWindow::present() {
  if (window_->get_visible()) return window_->present();
  place(false);
  window_->present();
  // Once more after mapping: when showing a window again GTK asks for the place it had before.
  place(true);
}

void MainWindow::place(bool mapped) {
  gtk_widget_realize(GTK_WIDGET(window_->gobj()));
  const bool x11 = WindowSystem::current().placesWindows(*window_);
  // Elsewhere the place is the compositor's business.
  if (!x11) position_.reset();
  auto extents = WindowSystem::current().frameExtents(*window_).value_or(WindowSystem::Extents{});
  auto placed = shell::placeWindow(current(), workAreas(), {extents.left, extents.right, extents.top, extents.bottom});
  window_->set_size_request(placed.minWidth, placed.minHeight);
  if (window_->is_maximized()) {
    // Its place before showing picks the monitor it fills.
    if (x11 && !mapped && placed.position) WindowSystem::current().moveTo(*window_, placed.position->x, placed.position->y);
    return;
  }
  const auto was = current();
  window_->set_default_size(placed.width, placed.height);
  if (!x11 || !placed.position) return;
  // A shown window keeps its size in GTK's eyes: only the window manager changes it then.
  if (mapped && (was.width != placed.width || was.height != placed.height))
    WindowSystem::current().moveResize(*window_, placed.position->x, placed.position->y, placed.width, placed.height);
  else
    WindowSystem::current().moveTo(*window_, placed.position->x, placed.position->y);
}

WindowState MainWindow::current() const {
  WindowState state;
  int w = 0, h = 0;
  window_->get_default_size(w, h);
  if (w > 0) state.width = w;
  if (h > 0) state.height = h;
  state.position = position_;
  return state;
}

void MainWindow::presentForActivation() { WindowSystem::current().presentWithToken(*window_, WindowSystem::current().activationToken()); }

void MainWindow::bringForward() { WindowSystem::current().bringForward(*window_, WindowSystem::current().activationToken()); }

void MainWindow::hide() {
  saveState();
  window_->set_visible(false);
}

void MainWindow::saveState() {
  WindowState state;
  state.maximized = window_->is_maximized();
  if (!state.maximized) {
    state = current();
    // Read while shown: a hidden window keeps the place it had when it was last seen.
    if (auto seen = WindowSystem::current().framePosition(*window_)) position_ = WindowState::Point{seen->x, seen->y};
  } else {
    auto previous = WindowState::load(store::current());
    state.width = previous.width;
    state.height = previous.height;
  }
  if (!WindowSystem::current().placesWindows(*window_)) position_.reset();
  state.position = position_;
  state.save(store::current());
}

void MainWindow::setUrgent(bool urgent) { WindowSystem::current().setUrgent(*window_, urgent); }

MainWindow::State MainWindow::state() const {
  State s;
  s.focused = window_->is_active();
  s.visible = window_->get_visible() && window_->get_mapped();
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_->gobj()));
  if (surface && GDK_IS_TOPLEVEL(surface))
    s.minimized = (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
  return s;
}

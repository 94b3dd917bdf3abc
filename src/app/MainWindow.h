#pragma once
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/rules/WindowState.h"

class ScreenFrame;

// The client's one window: its size, maximised state and (on X11) place kept between runs and
// fitted to the monitors there are, closing that only hides it, the attention hint, and the
// frame holding the screen above the footer.
class MainWindow {
 public:
  // `app` may be null (tests). With one, the window belongs to it and holds it: a hidden
  // window must not end the application.
  explicit MainWindow(Glib::RefPtr<Gtk::Application> app);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  Gtk::ApplicationWindow& window() { return *window_; }
  ScreenFrame* frame() { return frame_.get(); }
  // A new frame around `screen` takes the old one's place with every overlay on it.
  ScreenFrame& setContent(std::unique_ptr<Gtk::Widget> screen);

  // Before the first showing: the window made, and the window manager asked about its frame,
  // whose answer then comes while the first screen is built rather than in present().
  void prepare();
  // Shows the window; a hidden one comes back where it was, on a monitor there is.
  void present();
  // For an activation of the application (a second launch, a notification's click): with the
  // token it brought, so the desktop gives the window the focus instead of flashing it.
  void presentForActivation();
  // For a click on the status icon: out of its minimized state, raised and focused.
  void bringForward();
  // Saves the window's state and takes it off the screen; everything behind it keeps running.
  void hide();
  void saveState();
  void setUrgent(bool urgent);
  // `task` once, on the main loop after the window's first frame has been drawn and shown.
  void afterFirstFrame(std::function<void()> task);

  // What the window system shows of the window now.
  struct State {
    bool focused = false;
    bool visible = false;  // shown and mapped
    bool minimized = false;
  };
  State state() const;

  // The window came to the front; its attention hint is already off.
  sigc::signal<void()> activated;

 private:
  // Fits size and place, with the frame the window manager draws, to the work areas; before
  // and once more after the window is `mapped`.
  void place(bool mapped);
  WindowState current() const;

  std::unique_ptr<Gtk::ApplicationWindow> window_;
  std::unique_ptr<ScreenFrame> frame_;
  // Where the frame was when last seen on screen, kept for a save while hidden.
  std::optional<WindowState::Point> position_;
};

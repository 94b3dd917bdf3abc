#pragma once
#include <functional>
#include <memory>

// The one place that owns time and the main thread. The application runs on GLib's
// main loop; tests use a manual clock that advances virtual time.
class Timer {
 public:
  virtual ~Timer() = default;
  // Stops the timer; its task never runs again. Safe to call more than once.
  virtual void cancel() = 0;
  virtual bool active() const = 0;
};

class MainLoop {
 public:
  virtual ~MainLoop() = default;
  // Runs the task on the main thread soon. Safe to call from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Like post, but after the toolkit's own pending work (drawing, a closing window's teardown).
  virtual void postIdle(std::function<void()> task) { post(std::move(task)); }
  // Runs the task once after the delay. Dropping the handle does not cancel it.
  virtual std::shared_ptr<Timer> after(double seconds, std::function<void()> task) = 0;
  // Runs the task every period until cancelled.
  virtual std::shared_ptr<Timer> every(double seconds, std::function<void()> task) = 0;

  // The loop the process uses; GLib's unless a test installed another.
  static MainLoop& current();
  static void install(std::shared_ptr<MainLoop> loop);
};

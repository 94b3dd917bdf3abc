#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/MainLoop.h"

// Virtual time for tests: nothing runs until the test advances the clock or drains posts.
class ManualLoop : public MainLoop, public std::enable_shared_from_this<ManualLoop> {
 public:
  // Makes a loop and installs it as MainLoop::current() for this process.
  static std::shared_ptr<ManualLoop> install();

  void post(std::function<void()> task) override;
  std::shared_ptr<Timer> after(double seconds, std::function<void()> task) override;
  std::shared_ptr<Timer> every(double seconds, std::function<void()> task) override;

  double now() const { return now_; }
  // Runs posted tasks until none is left (tasks posted meanwhile included).
  void drain();
  // Moves time forward, firing every timer due on the way in order; drains posts too.
  void advance(double seconds);
  // Waits (real time, up to `timeoutSeconds`) for a post from another thread, then drains.
  // False when none came. For completions of real I/O, never for timing.
  bool waitForPost(double timeoutSeconds = 30);
  size_t activeTimers() const;

 private:
  struct Entry;
  class ManualTimer;
  void fireDue(double until);

  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> posts_;
  std::vector<std::shared_ptr<Entry>> timers_;
  double now_ = 0;
  unsigned long long seq_ = 0;
};

/*
 * Runs posted tasks and timers on a simulated clock that moves only when the test advances it. The
 * loop and a timer's handle share one entry, so cancelling through the handle reaches the loop.
 * Posted tasks go through a locked queue and may come from other threads, while the timer list has
 * no lock and belongs to the thread that drives the loop.
 */
#include "support/ManualLoop.h"

#include <algorithm>
#include <chrono>

struct ManualLoop::Entry {
  double due;
  double period;  // 0 for one-shot
  unsigned long long seq;
  std::function<void()> task;
  bool active = true;
};

class ManualLoop::ManualTimer : public Timer {
 public:
  explicit ManualTimer(std::shared_ptr<Entry> e) : e_(std::move(e)) {}
  void cancel() override {
    e_->active = false;
    e_->task = nullptr;
  }
  bool active() const override { return e_->active; }

 private:
  std::shared_ptr<Entry> e_;
};

std::shared_ptr<ManualLoop> ManualLoop::install() {
  auto loop = std::make_shared<ManualLoop>();
  MainLoop::install(loop);
  return loop;
}

void ManualLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    posts_.push_back(std::move(task));
  }
  posted_.notify_all();
}

std::shared_ptr<Timer> ManualLoop::after(double seconds, std::function<void()> task) {
  auto e = std::make_shared<Entry>(Entry{now_ + std::max(0.0, seconds), 0, seq_++, std::move(task)});
  timers_.push_back(e);
  return std::make_shared<ManualTimer>(e);
}

std::shared_ptr<Timer> ManualLoop::every(double seconds, std::function<void()> task) {
  // A period of 0 would never move `due` on, and fireDue() would not end.
  double period = std::max(1e-6, seconds);
  auto e = std::make_shared<Entry>(Entry{now_ + period, period, seq_++, std::move(task)});
  timers_.push_back(e);
  return std::make_shared<ManualTimer>(e);
}

void ManualLoop::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (posts_.empty()) return;
      task = std::move(posts_.front());
      posts_.pop_front();
    }
    // Run without the lock, as the task may post again.
    task();
  }
}

void ManualLoop::fireDue(double until) {
  for (;;) {
    drain();
    std::erase_if(timers_, [](const auto& e) { return !e->active; });
    auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
      return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    // The margin absorbs rounding: three steps of 0.1 add up to just over 0.3, yet advance(0.3)
    // still fires the third.
    if (next == timers_.end() || (*next)->due > until + 1e-9) break;
    auto e = *next;
    // The clock stands at the timer's own due time while it runs: in advance(5) from 0, a task at
    // 2 that calls after(1) gets 3 and fires in the same advance.
    now_ = std::max(now_, e->due);
    if (e->period > 0) {
      e->due += e->period;
    } else {
      e->active = false;
    }
    // A copy, since cancel() from within the task clears the entry's function.
    auto task = e->task;
    if (task) task();
  }
  now_ = std::max(now_, until);
  drain();
}

void ManualLoop::advance(double seconds) { fireDue(now_ + seconds); }

bool ManualLoop::waitForPost(double timeoutSeconds) {
  {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                          [&] { return !posts_.empty(); }))
      return false;
  }
  drain();
  return true;
}

size_t ManualLoop::activeTimers() const {
  return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](const auto& e) { return e->active; }));
}

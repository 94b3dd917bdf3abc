/*
 * Runs tasks and timers as sources on GLib's default main context. The two post functions box the
 * task on the heap for a one-shot idle source, while after and every return a GlibTimer whose
 * source holds a shared reference to it. A nonzero id_ marks a timer as still due, and cancel,
 * active and fire all go by it.
 */
#include "platform/core/GlibLoop.h"

#include <glib.h>

#include <cmath>

namespace {

class GlibTimer : public Timer, public std::enable_shared_from_this<GlibTimer> {
 public:
  GlibTimer(bool repeat, std::function<void()> task) : repeat_(repeat), task_(std::move(task)) {}
  ~GlibTimer() override = default;

  // Needs a shared_ptr to own the timer already, so the constructor cannot call it.
  void start(double seconds) {
    // Rounded to milliseconds: 1.5 gives 1500, and a negative delay counts as 0.
    auto interval = static_cast<guint>(std::lround(std::max(0.0, seconds) * 1000.0));
    // The source keeps the timer alive until it fires for the last time or is cancelled.
    auto* self = new std::shared_ptr<GlibTimer>(shared_from_this());
    id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, interval, &GlibTimer::fire, self, &GlibTimer::release);
  }

  void cancel() override {
    if (id_ != 0) {
      guint id = id_;
      id_ = 0;
      // Lets go of whatever the task captured, even if the handle is kept.
      task_ = nullptr;
      g_source_remove(id);
    }
  }
  bool active() const override { return id_ != 0; }

 private:
  static gboolean fire(gpointer data) {
    auto self = *static_cast<std::shared_ptr<GlibTimer>*>(data);
    if (self->id_ == 0) return G_SOURCE_REMOVE;
    // Cleared before the task runs, so active() is already false inside it and a cancel() there
    // does not touch the source.
    if (!self->repeat_) self->id_ = 0;
    auto task = self->task_;  // the task may cancel this timer
    if (task) task();
    // A repeating timer has id_ 0 here only if its task cancelled it.
    if (!self->repeat_ || self->id_ == 0) return G_SOURCE_REMOVE;
    return G_SOURCE_CONTINUE;
  }
  static void release(gpointer data) { delete static_cast<std::shared_ptr<GlibTimer>*>(data); }

  bool repeat_;
  std::function<void()> task_;
  guint id_ = 0;
};

void postAt(int priority, std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  // An idle source, not g_main_context_invoke: the task must never run inside the caller.
  g_idle_add_full(
      priority,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

void GlibLoop::post(std::function<void()> task) { postAt(G_PRIORITY_DEFAULT, std::move(task)); }

void GlibLoop::postIdle(std::function<void()> task) { postAt(G_PRIORITY_DEFAULT_IDLE, std::move(task)); }

std::shared_ptr<Timer> GlibLoop::after(double seconds, std::function<void()> task) {
  auto timer = std::make_shared<GlibTimer>(false, std::move(task));
  timer->start(seconds);
  return timer;
}

std::shared_ptr<Timer> GlibLoop::every(double seconds, std::function<void()> task) {
  auto timer = std::make_shared<GlibTimer>(true, std::move(task));
  timer->start(seconds);
  return timer;
}

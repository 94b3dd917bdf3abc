/*
 * Decides after each crash whether to arm a delayed reload or to stop. Both counts live in a state
 * that the timer callbacks reach through a weak pointer: `recent` loses one 120 s after the crash
 * that added it, while `streak` returns to zero after 120 s without a crash.
 */
#include "cabinet/rules/CrashRecovery.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Guard.h"

namespace cabinet {

CrashRecovery::CrashRecovery(std::function<void()> reload)
    : state_(std::make_shared<State>(State{std::move(reload)})) {}

CrashRecovery::~CrashRecovery() { reset(); }

void CrashRecovery::cancel(std::shared_ptr<Timer>& timer) {
  if (timer) timer->cancel();
  timer.reset();
}

void CrashRecovery::crashed() {
  auto& loop = MainLoop::current();
  std::weak_ptr<State> weak(state_);
  ++state_->recent;
  std::erase_if(forget_, [](const auto& timer) { return !timer->active(); });
  forget_.push_back(loop.after(kWindowSeconds, guarded(weak, [](State& state) { --state.recent; })));
  cancel(quiet_);
  quiet_ = loop.after(kWindowSeconds, guarded(weak, [](State& state) { state.streak = 0; }));
  cancel(reload_);
  // Once set, stopped_ outlasts the window: a later crash arms nothing even if `recent` has
  // fallen, until reset().
  if (stopped_ || state_->recent >= kCrashLimit) {
    stopped_ = true;
    return;
  }
  // Streaks 0 to 5 give 1, 2, 4, 8, 16 and 30 s, the last cut down from 32.
  lastDelay_ = std::min(kMaxDelaySeconds, kFirstDelaySeconds * std::pow(2.0, std::min(state_->streak, 16)));
  ++state_->streak;
  reload_ = loop.after(lastDelay_, guarded(weak, [](State& state) { state.reload(); }));
}

void CrashRecovery::reset() {
  cancel(reload_);
  cancel(quiet_);
  // Left running, these timers would take `recent` below zero after it is cleared.
  for (auto& timer : forget_) cancel(timer);
  forget_.clear();
  state_->recent = 0;
  state_->streak = 0;
  stopped_ = false;
}

}  // namespace cabinet

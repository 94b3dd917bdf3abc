/*
 * Locks the client on two triggers: a lock reported by the desktop, and a repeating check of how
 * long the operator has been idle. Each check passes an idle time, the desktop's or the one
 * counted here, to `idleFor`, which locks once per idle spell. Both callbacks are given a weak
 * pointer, so neither keeps the watch alive.
 */
#include "app/rules/LockWatch.h"

#include "platform/core/DesktopLock.h"
#include "platform/core/Guard.h"

namespace shell {

std::shared_ptr<LockWatch> LockWatch::create(std::shared_ptr<DesktopLock> desktop,
                                             std::function<long long()> idleMinutes, std::function<void()> lock,
                                             std::function<bool(DesktopLock::Cause)> follows) {
  std::shared_ptr<LockWatch> watch(
      new LockWatch(std::move(desktop), std::move(idleMinutes), std::move(lock), std::move(follows)));
  // Not done in the constructor: `weak_from_this` yields an empty pointer until a shared_ptr owns
  // the object.
  watch->start();
  return watch;
}

LockWatch::LockWatch(std::shared_ptr<DesktopLock> desktop, std::function<long long()> idleMinutes,
                     std::function<void()> lock, std::function<bool(DesktopLock::Cause)> follows)
    : desktop_(std::move(desktop)),
      idleMinutes_(std::move(idleMinutes)),
      lock_(std::move(lock)),
      follows_(std::move(follows)) {}

LockWatch::~LockWatch() {
  if (timer_) timer_->cancel();
  if (desktop_) desktop_->watch(nullptr);
}

void LockWatch::start() {
  std::weak_ptr<LockWatch> weak = weak_from_this();
  if (desktop_)
    desktop_->watch(guarded(weak, [](LockWatch& self, DesktopLock::Cause cause) {
      if (!self.follows_ || self.follows_(cause)) self.lock_();
    }));
  timer_ = MainLoop::current().every(kCheckSeconds, guarded(weak, &LockWatch::check));
}

void LockWatch::check() {
  ownIdle_ += kCheckSeconds;
  const long long minutes = idleMinutes_();
  if (minutes <= 0) {
    lockedWhileIdle_ = false;
    return;
  }
  if (!desktop_) return idleFor(ownIdle_);
  desktop_->idleSeconds(guarded(weak_from_this(), [](LockWatch& self, std::optional<double> seconds) {
    self.idleFor(seconds.value_or(self.ownIdle_));
  }));
}

void LockWatch::idleFor(double seconds) {
  // Asked again, since the desktop's answer comes through a callback and the preference may have
  // changed meanwhile.
  const long long minutes = idleMinutes_();
  if (minutes <= 0) return;
  if (seconds < static_cast<double>(minutes) * 60) {
    lockedWhileIdle_ = false;
    return;
  }
  // With 5 minutes, a reading of 300 locks and one of 315 does not lock again; a reading below 300
  // rearms it.
  if (lockedWhileIdle_) return;
  lockedWhileIdle_ = true;
  lock_();
}

}  // namespace shell

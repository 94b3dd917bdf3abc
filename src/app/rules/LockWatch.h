#pragma once
#include <functional>
#include <memory>

#include "platform/core/MainLoop.h"

#include "platform/core/DesktopLock.h"

namespace shell {

// When the client locks by itself: whenever the desktop locks, and once the operator has left
// the keyboard and pointer alone for `idleMinutes` (the preference "lockAfterIdle", asked at
// every check so that a change takes effect; 0 or less: never). The idle time is the desktop's where it tells it (it sees the whole
// desktop), else the time since the operator last touched the client's own window.
class LockWatch : public std::enable_shared_from_this<LockWatch> {
 public:
  static constexpr double kCheckSeconds = 15;

  // `lock` lays the PIN over the cabinet; it does nothing when there is nothing to lock.
  // `follows` says, at each of the desktop's locks, whether the client locks with it for that
  // cause (the settings «Блокировать при блокировке экрана», «… перед сном»); null: always.
  static std::shared_ptr<LockWatch> create(std::shared_ptr<DesktopLock> desktop,
                                           std::function<long long()> idleMinutes, std::function<void()> lock,
                                           std::function<bool(DesktopLock::Cause)> follows = {});
  ~LockWatch();
  LockWatch(const LockWatch&) = delete;
  LockWatch& operator=(const LockWatch&) = delete;

  // A key or pointer event in the client's window.
  void touched() { ownIdle_ = 0; }

 private:
  LockWatch(std::shared_ptr<DesktopLock> desktop, std::function<long long()> idleMinutes,
            std::function<void()> lock, std::function<bool(DesktopLock::Cause)> follows);
  void start();
  void check();
  void idleFor(double seconds);

  std::shared_ptr<DesktopLock> desktop_;
  std::function<long long()> idleMinutes_;
  std::function<void()> lock_;
  std::function<bool(DesktopLock::Cause)> follows_;
  std::shared_ptr<Timer> timer_;
  double ownIdle_ = 0;
  bool lockedWhileIdle_ = false;  // locked once in this idle spell
};

}  // namespace shell

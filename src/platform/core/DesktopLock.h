#pragma once
#include <sigc++/connection.h>

#include <functional>
#include <optional>

// The desktop's own locking: when it locks the screen or turns its screen saver on, and how
// long the keyboard and pointer have been left alone. Answers arrive on the main loop.
class DesktopLock {
 public:
  // Why it locks: the screen (its lock, or the screen saver coming on), or the machine about
  // to sleep.
  enum class Cause { screen, sleep };

  virtual ~DesktopLock() = default;
  // `locked` runs each time the desktop locks, until this object ends.
  virtual void watch(std::function<void(Cause)> locked) = 0;
  // The seconds since the operator last touched the keyboard or pointer anywhere on the
  // desktop; nothing when the desktop does not say.
  virtual void idleSeconds(std::function<void(std::optional<double>)> done) = 0;
  // `woke` runs each time the machine wakes from sleep, until the connection is cut; nothing
  // where the desktop does not say.
  virtual sigc::connection watchWake(std::function<void()> /*woke*/) { return {}; }
};

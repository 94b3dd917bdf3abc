#pragma once
#include <functional>

// Tells when a screen reader listens to programs: at once when one already does, and again
// whenever one starts. A reader misses the focus a program gives before it knows the program,
// so the client gives it again then.
class ScreenReaderPresence {
 public:
  virtual ~ScreenReaderPresence() = default;
  virtual void watch(std::function<void()> arrived) = 0;
};

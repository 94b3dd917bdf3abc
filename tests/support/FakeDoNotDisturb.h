#pragma once
// Stands in for the desktop's do-not-disturb: the test sets the signals and tells the watcher.
#include <functional>

#include "platform/core/DoNotDisturb.h"

class FakeDoNotDisturb : public DoNotDisturb {
 public:
  QuietSignals now;
  QuietSignals signals() const override { return now; }
  void watch(std::function<void()> changed) override { changed_ = std::move(changed); }
  void set(QuietSignals next) {
    now = next;
    if (changed_) changed_();
  }

 private:
  std::function<void()> changed_;
};

#pragma once
#include <memory>

#include "platform/core/ScreenReaderPresence.h"

// Reads the accessibility bus's registry: a reader is there once it listens for focus events.
class AtspiReaderPresence : public ScreenReaderPresence {
 public:
  AtspiReaderPresence();
  ~AtspiReaderPresence() override;
  void watch(std::function<void()> arrived) override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

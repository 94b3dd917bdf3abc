#pragma once
#include "platform/core/Biometrics.h"

// fprintd (net.reactivated.Fprint) on the system bus; not available when fprintd or the bus is
// missing.
class FprintdBiometrics : public Biometrics {
 public:
  bool available() override;
  // fprintd has no prompt of its own: the reader waits for a finger, and a failed or
  // cancelled scan simply leaves the PIN field in use.
  void evaluate(const std::string& reason, const std::string& fallbackTitle,
                std::function<void(bool matched)> reply) override;
};

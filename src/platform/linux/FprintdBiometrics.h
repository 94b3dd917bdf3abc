#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Biometrics.h"

// fprintd (net.reactivated.Fprint) on the system bus; not available when fprintd or the bus is
// missing. Nothing here waits for the bus.
class FprintdBiometrics : public Biometrics, public std::enable_shared_from_this<FprintdBiometrics> {
 public:
  // `systemAddress` empty means the system bus (tests run a private one).
  explicit FprintdBiometrics(std::string systemAddress = {}) : busAddress_(std::move(systemAddress)) {}
  // Asks fprintd without waiting for it (starting it can take seconds). Once it has answered,
  // later questions get that answer at once while a fresh one is fetched for the next time.
  void available(std::function<void(bool)> reply) override;
  // fprintd has no prompt of its own: the reader waits for a finger, and a failed or
  // cancelled scan simply leaves the PIN field in use.
  void evaluate(const std::string& reason, const std::string& fallbackTitle,
                std::function<void(bool matched)> reply) override;

 private:
  void answered(bool available);

  std::string busAddress_;
  std::optional<bool> known_;
  bool asking_ = false;
  std::vector<std::function<void(bool)>> waiting_;
};

#pragma once
#include <functional>
#include <memory>
#include <string>

// Unlocking by fingerprint. The answer of `evaluate` always arrives on the main loop.
class Biometrics {
 public:
  virtual ~Biometrics() = default;
  // Whether there is a reader with at least one enrolled finger for this user. Asking the
  // reader can take a while, so the answer comes later on the main loop (or at once when it
  // is already known); nothing waits for it.
  virtual void available(std::function<void(bool available)> reply) = 0;
  // One verification; `reply(true)` only on a match.
  virtual void evaluate(const std::string& reason, const std::string& fallbackTitle,
                        std::function<void(bool matched)> reply) = 0;
};

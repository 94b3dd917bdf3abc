#pragma once
#include <functional>
#include <memory>
#include <string>

// Unlocking by fingerprint. The answer of `evaluate` always arrives on the main loop.
class Biometrics {
 public:
  virtual ~Biometrics() = default;
  // A reader with at least one enrolled finger for this user.
  virtual bool available() = 0;
  // One verification; `reply(true)` only on a match.
  virtual void evaluate(const std::string& reason, const std::string& fallbackTitle,
                        std::function<void(bool matched)> reply) = 0;
};

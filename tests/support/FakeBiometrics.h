#pragma once
// A fingerprint reader whose presence the test sets. It counts the prompts and keeps each
// reply until the test answers it; a test that never answers drops them, so the reply (which
// holds its model) does not keep the model alive past the test.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Biometrics.h"
#include "platform/core/MainLoop.h"

class FakeBiometrics : public Biometrics {
 public:
  enum class Replies { kept, dropped };
  explicit FakeBiometrics(bool available = true, Replies replies = Replies::kept)
      : available_(available), replies_(replies) {}

  // At once, as a reader whose answer is known already; `holdAvailability` keeps the answers
  // until `answerAvailability`, as a reader still being asked.
  void available(std::function<void(bool)> reply) override {
    if (holdAvailability) availability.push_back(std::move(reply));
    else reply(available_);
  }
  void answerAvailability() {
    auto replies = std::move(availability);
    availability.clear();
    for (auto& reply : replies) MainLoop::current().post([reply, a = available_] { reply(a); });
  }
  void evaluate(const std::string& reason, const std::string& fallback, std::function<void(bool)> reply) override {
    ++prompts;
    reasons.push_back(reason + "|" + fallback);
    if (replies_ == Replies::kept) pending.push_back(std::move(reply));
  }
  // The reply arrives later, on the main loop.
  void answer(bool matched) {
    auto reply = pending.front();
    pending.erase(pending.begin());
    MainLoop::current().post([reply, matched] { reply(matched); });
  }

  bool holdAvailability = false;
  std::vector<std::function<void(bool)>> availability;
  int prompts = 0;
  std::vector<std::string> reasons;
  std::vector<std::function<void(bool)>> pending;

 private:
  bool available_;
  Replies replies_;
};

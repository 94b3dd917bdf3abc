#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/MainLoop.h"

namespace cabinet {

// What follows the end of the page's web process. The page is loaded again after 1 s, then
// 2, 4 … up to 30 s while the ends keep coming (a quiet two minutes starts over at 1 s); the
// fifth end within two minutes loads nothing more and waits for the operator.
class CrashRecovery {
 public:
  static constexpr double kFirstDelaySeconds = 1;
  static constexpr double kMaxDelaySeconds = 30;
  static constexpr double kWindowSeconds = 120;
  static constexpr int kCrashLimit = 5;

  // `reload` runs on the main loop from a timer, never after this object is gone.
  explicit CrashRecovery(std::function<void()> reload);
  ~CrashRecovery();
  CrashRecovery(const CrashRecovery&) = delete;
  CrashRecovery& operator=(const CrashRecovery&) = delete;

  void crashed();
  // The operator asked for the page: what came before is forgotten.
  void reset();

  bool stopped() const { return stopped_; }
  bool reloadPending() const { return reload_ && reload_->active(); }
  // The delay of the reload last armed, in seconds.
  double lastDelay() const { return lastDelay_; }

 private:
  struct State {
    std::function<void()> reload;
    int recent = 0;  // ends within the last two minutes
    int streak = 0;  // ends since the last quiet two minutes
  };
  static void cancel(std::shared_ptr<Timer>& timer);

  std::shared_ptr<State> state_;
  std::shared_ptr<Timer> reload_, quiet_;
  std::vector<std::shared_ptr<Timer>> forget_;
  bool stopped_ = false;
  double lastDelay_ = 0;
};

}  // namespace cabinet

#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/MainLoop.h"
#include "service/Url.h"

namespace cabinet {

// The offline banner and its retry. A load that fails before the page commits shows the banner
// and arms one reload in 5 seconds (a later failure replaces the pending one); a completed
// load hides the banner. Cancelled loads and loads interrupted by a policy decision (a
// download, a refused link) are not failures. A load that has not committed 60 seconds after
// it began is stopped and counts as unreachable.
class OfflineRetry {
 public:
  static constexpr double kRetrySeconds = 5;
  static constexpr double kLoadTimeoutSeconds = 60;
  enum class Failure { cancelled, interruptedByPolicy, unreachable };

  // Both run on the main loop from timers, never after this object is gone.
  OfflineRetry(std::function<void()> reload, std::function<void()> stop);
  ~OfflineRetry();
  OfflineRetry(const OfflineRetry&) = delete;
  OfflineRetry& operator=(const OfflineRetry&) = delete;

  void started();
  void committed();
  // Before the page committed; true when it counts as a failure (banner and retry).
  bool failed(Failure failure);
  void finished();               // completed without an error

  bool bannerShown() const { return banner_; }
  bool retryPending() const { return retry_ && retry_->active(); }

 private:
  struct State {
    std::function<void()> reload, stop;
    bool timedOut = false;
  };
  static void cancel(std::shared_ptr<Timer>& timer);

  std::shared_ptr<State> state_;
  std::shared_ptr<Timer> retry_, deadline_;
  bool banner_ = false;
};

// A server error (5xx) that the service's own origin gives for the page of the main frame:
// a gateway or the service is down, so it counts as unreachable (banner and retry) instead of
// showing the error page. Other origins, frames and statuses are pages like any other.
bool unreachableAnswer(int status, bool mainFrame, const std::optional<std::string>& uri, const Url& base);

// The banner's two lines, naming the built-in service host.
std::string offlineBannerText(const std::string& host);

}  // namespace cabinet

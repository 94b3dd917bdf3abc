/*
 * Watches each load with a deadline and plans a reload after a failure. started() arms the
 * deadline; committed(), failed() and finished() disarm it. The timers reach the callbacks through
 * a weak pointer to the shared State, and the destructor cancels them both.
 */
#include "cabinet/rules/OfflineRetry.h"

#include <glib/gi18n.h>

#include "cabinet/rules/NavigationPolicy.h"
#include "platform/core/Guard.h"
#include "service/API.h"

namespace cabinet {

OfflineRetry::OfflineRetry(std::function<void()> reload, std::function<void()> stop)
    : state_(std::make_shared<State>(State{std::move(reload), std::move(stop)})) {}

OfflineRetry::~OfflineRetry() {
  cancel(retry_);
  cancel(deadline_);
}

void OfflineRetry::cancel(std::shared_ptr<Timer>& timer) {
  if (timer) timer->cancel();
  timer.reset();
}

void OfflineRetry::started() {
  cancel(deadline_);
  state_->timedOut = false;
  deadline_ = MainLoop::current().after(kLoadTimeoutSeconds, guarded(std::weak_ptr(state_), [](State& state) {
    // Set before stop(), since stopping can report a cancelled load to failed() at once.
    state.timedOut = true;
    state.stop();
  }));
}

void OfflineRetry::committed() { cancel(deadline_); }

bool OfflineRetry::failed(Failure failure) {
  cancel(deadline_);
  if (state_->timedOut) failure = Failure::unreachable;  // our own stop, not the operator's
  state_->timedOut = false;
  // A cancelled load leaves a banner and a pending retry as they were.
  if (failure != Failure::unreachable) return false;
  banner_ = true;
  cancel(retry_);
  retry_ = MainLoop::current().after(kRetrySeconds,
                                     guarded(std::weak_ptr(state_), [](State& state) { state.reload(); }));
  return true;
}

void OfflineRetry::finished() {
  cancel(deadline_);
  banner_ = false;
  // A retry armed earlier would otherwise reload the page that has just loaded.
  cancel(retry_);
}

bool unreachableAnswer(int status, bool mainFrame, const std::optional<std::string>& uri, const Url& base) {
  if (!mainFrame || status < 500 || status > 599 || !uri) return false;
  auto url = policyUrl(*uri);
  return url && isOurs(*url, base);
}

std::string offlineBannerText(const std::string& host) {
  return api::offlineMessage(host) + ".\n" + _("Повторяем каждые 5 секунд…");
}

}  // namespace cabinet

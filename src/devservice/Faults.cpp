/*
 * Holds at most one plan per path and counts it down under the lock, so two calls at once cannot
 * use up the same failure.
 */
#include "devservice/Faults.h"

namespace devservice {

void Faults::plan(const std::string& path, int status, int times) {
  std::lock_guard lock(mutex_);
  if (times <= 0)
    plans_.erase(path);
  else
    plans_[path] = Plan{status, times};
}

std::optional<int> Faults::take(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto found = plans_.find(path);
  if (found == plans_.end()) return std::nullopt;
  // Copied out first, because erasing the plan below ends the life of what found points to.
  int status = found->second.status;
  if (--found->second.left <= 0) plans_.erase(found);
  return status;
}

}  // namespace devservice

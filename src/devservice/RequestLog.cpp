/*
 * Keeps JSON entries behind one mutex and hands them out as a copied array, so later calls do not
 * change what a reader holds.
 */
#include "devservice/RequestLog.h"

namespace devservice {

void RequestLog::add(nlohmann::json entry) {
  std::lock_guard lock(mutex_);
  // Added before trimming, so the 1001st entry pushes out the oldest.
  entries_.push_back(std::move(entry));
  while (entries_.size() > kLimit) entries_.pop_front();
}

nlohmann::json RequestLog::entries() const {
  std::lock_guard lock(mutex_);
  auto out = nlohmann::json::array();
  for (auto& e : entries_) out.push_back(e);
  return out;
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace devservice

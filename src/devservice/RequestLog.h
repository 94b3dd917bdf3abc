#pragma once
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>

namespace devservice {

// What the API was asked, newest last, for tests that check what the client sent.
// Bounded so a long demo run does not grow without end. Thread-safe.
class RequestLog {
 public:
  static constexpr size_t kLimit = 1000;

  void add(nlohmann::json entry);
  nlohmann::json entries() const;  // a JSON array
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<nlohmann::json> entries_;
};

}  // namespace devservice

#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devservice {

// Planned failures: the next N calls to a path answer with a status instead of reaching
// the handler, as when the gateway in front of the service cannot reach it. Thread-safe.
class Faults {
 public:
  // Replaces any plan for that path; 0 times clears it.
  void plan(const std::string& path, int status, int times);
  // The status to answer with for this call, using up one planned failure.
  std::optional<int> take(const std::string& path);

 private:
  struct Plan {
    int status;
    int left;
  };
  std::mutex mutex_;
  std::map<std::string, Plan> plans_;
};

}  // namespace devservice

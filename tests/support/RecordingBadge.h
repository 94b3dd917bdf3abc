#pragma once
// Stands in for the count on the launcher icon: keeps every count set, nothing for none.
#include <optional>
#include <vector>

#include "platform/core/Notifier.h"

class RecordingBadge : public LauncherBadge {
 public:
  void set(std::optional<long long> count) override { counts.push_back(count); }
  std::vector<std::optional<long long>> counts;
};

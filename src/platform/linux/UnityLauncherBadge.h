#pragma once
#include <string>

#include "platform/core/Notifier.h"

// The com.canonical.Unity.LauncherEntry signal that docks (Ubuntu Dock, Dash to Dock, Plasma)
// show as a count on the icon of "<application id>.desktop".
class UnityLauncherBadge : public LauncherBadge {
 public:
  explicit UnityLauncherBadge(std::string applicationId) : applicationId_(std::move(applicationId)) {}
  void set(std::optional<long long> count) override;

 private:
  std::string applicationId_;
};

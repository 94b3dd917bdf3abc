#pragma once
#include <optional>
#include <string>

// System notifications. A later notification with the same id takes the place of the earlier.
class Notifier {
 public:
  virtual ~Notifier() = default;
  // No sound; clicking it opens `route` in the cabinet.
  virtual void post(const std::string& id, const std::string& title, const std::string& body,
                    const std::string& route) = 0;
};

// The count on the application's launcher icon; nothing hides it.
class LauncherBadge {
 public:
  virtual ~LauncherBadge() = default;
  virtual void set(std::optional<long long> count) = 0;
};

#pragma once
// Stands in for the system notifications: keeps every one posted.
#include <string>
#include <vector>

#include "platform/core/Notifier.h"

class RecordingNotifier : public Notifier {
 public:
  struct Posted {
    std::string id, title, body, route;
  };
  void post(const std::string& id, const std::string& title, const std::string& body,
            const std::string& route) override {
    posted.push_back({id, title, body, route});
  }
  std::vector<Posted> posted;
};

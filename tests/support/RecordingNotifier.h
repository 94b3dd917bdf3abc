#pragma once
// Stands in for the system notifications: keeps every one posted and the responses handed in,
// so a test can answer as the operator would.
#include <string>
#include <vector>

#include "platform/core/Notifier.h"

class RecordingNotifier : public Notifier {
 public:
  struct Posted {
    std::string id, title, body, route;
    bool conversation = false;
  };
  void post(const Notification& n) override { posted.push_back({n.id, n.title, n.body, n.route, n.conversation}); }
  void respond(Responses r) override { responses = std::move(r); }
  std::vector<Posted> posted;
  Responses responses;
};

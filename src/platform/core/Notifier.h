#pragma once
#include <functional>
#include <optional>
#include <string>

// One system notification. A later notification with the same id takes the place of the earlier.
struct Notification {
  std::string id;
  std::string title, body;
  std::string route;          // opened in the cabinet on a click; empty: only the window comes forward
  bool conversation = false;  // a visitor's message: «Ответить» and «Позже» beside the click
};

// System notifications, without sound.
class Notifier {
 public:
  // Where the operator's answers to a notification go; each arrives on the main loop.
  struct Responses {
    std::function<void(const std::string& route)> open;   // the notification itself was clicked
    std::function<void(const std::string& id)> answer;    // «Ответить» where no reply can be typed
    std::function<void(const std::string& id, const std::string& text)> reply;  // typed in the notification
  };

  virtual ~Notifier() = default;
  virtual void post(const Notification& notification) = 0;
  virtual void respond(Responses responses) { (void)responses; }
};

// The count on the application's launcher icon; nothing hides it.
class LauncherBadge {
 public:
  virtual ~LauncherBadge() = default;
  virtual void set(std::optional<long long> count) = 0;
};

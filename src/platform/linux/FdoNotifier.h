#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Notifier.h"

// Notifications through the org.freedesktop.Notifications service itself, for what
// GNotification leaves out: the program's name and icon, the installed desktop entry (also
// when the client runs under a profile), the category, the «Ответить» and «Позже» actions
// and, where the service offers "inline-reply", a reply typed in the notification. Calls go
// one at a time, so a later notification with the same id always finds the earlier one to
// replace. When no service takes a call, `fallback` (may be null) gets the notification.
class FdoNotifier : public Notifier {
 public:
  struct Identity {
    std::string name;                   // the program's name the service shows
    std::string desktopEntry;           // the installed entry's id, without ".desktop"
    std::function<std::string()> icon;  // a theme icon name or a file path; asked once, at the first post
    // Gets the desktop's token of the operator's click on one of ours (sent just before the
    // action), so the window it brings forward may take the focus. May be empty.
    std::function<void(const std::string&)> activation;
  };
  static constexpr const char* kCategory = "im.received";
  static constexpr const char* kAnswerAction = "answer";
  static constexpr const char* kLaterAction = "later";
  static constexpr const char* kInlineReplyAction = "inline-reply";

  // `busAddress` empty means the session bus.
  FdoNotifier(Identity identity, std::shared_ptr<Notifier> fallback, std::string busAddress = {});
  ~FdoNotifier() override;
  FdoNotifier(const FdoNotifier&) = delete;
  FdoNotifier& operator=(const FdoNotifier&) = delete;

  void post(const Notification& notification) override;
  void respond(Responses responses) override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

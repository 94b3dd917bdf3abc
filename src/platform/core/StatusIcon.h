#pragma once
#include <functional>
#include <string>

// The application's icon in the desktop's status area (panel, system tray): the counts in its
// title and tooltip, an attention state while visitors wait, and a small menu. Where the
// desktop shows no status icons nothing appears and nothing fails.
class StatusIcon {
 public:
  virtual ~StatusIcon() = default;
  // `unread` messages and visitors waiting in the `inbox`; negative counts count as 0.
  virtual void setCounts(long long unread, long long inbox) = 0;
  // Locking is greyed while there is nothing to lock (no cabinet) or the PIN is up.
  virtual void setLockEnabled(bool) {}
  // Replying is in the menu while a message waits on the popup's card.
  virtual void setReplyOffered(bool) {}

  // Each runs on the main loop; unset ones do nothing.
  std::function<void()> onActivate;  // the icon was clicked
  std::function<void()> onOpen;      // open the window
  std::function<void()> onReply;     // reply to the message waiting on the popup
  std::function<void()> onLock;      // put the PIN over the cabinet
  std::function<void()> onSettings;  // «Настройки…»
  std::function<void()> onQuit;      // quit the client
};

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
  // «Заблокировать» is greyed while there is nothing to lock (no cabinet) or the PIN is up.
  virtual void setLockEnabled(bool) {}
  // «Ответить…» is in the menu while a message waits on the popup's card.
  virtual void setReplyOffered(bool) {}

  // Each runs on the main loop; unset ones do nothing.
  std::function<void()> onActivate;  // the icon was clicked
  std::function<void()> onOpen;      // «Открыть Quorix»
  std::function<void()> onReply;     // «Ответить…»
  std::function<void()> onLock;      // «Заблокировать (ПИН-код)»
  std::function<void()> onQuit;      // «Выйти из Quorix»
};

namespace statusicon {

inline constexpr const char* kName = "Quorix";
inline constexpr const char* kOpen = "Открыть Quorix";
inline constexpr const char* kReply = "Ответить…";
inline constexpr const char* kLock = "Заблокировать (ПИН-код)";
inline constexpr const char* kQuit = "Выйти из Quorix";

// The icon's title, which panels that show only the title show: the name, with the counts
// that are not 0 («Quorix — ждут: 2», «Quorix — непрочитанных: 3, ждут: 1», «Quorix»).
std::string title(long long unread, long long inbox);
// The tooltip's text under its title (the name): «непрочитанных: 3, ждут: 1».
std::string description(long long unread, long long inbox);

}  // namespace statusicon

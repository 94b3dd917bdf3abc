#pragma once
#include <string>

#include "platform/core/DoNotDisturb.h"

namespace alerts {

// What the window manager tells about the client when an alert arrives.
struct Foreground {
  bool appActive = false;
  bool windowVisible = false;
  bool windowFocused = false;
  bool windowMinimized = false;
};
// The operator is looking at the cabinet: nothing is raised at all.
bool suppressed(const Foreground& f);

// Do-not-disturb: the chime and the popup are held while the desktop says so by any of its
// signals (inhibited, paused, banners off); notifications still go to the service, which
// keeps them back itself, and the launcher count still counts.
bool held(const QuietSignals& quiet);

// The line kept in the alert log.
std::string notifiedLine(const std::string& title, const std::string& body);
// The first `limit` user-perceived characters of the text.
std::string firstCharacters(const std::string& text, size_t limit);
inline constexpr size_t kNotificationBodyLimit = 200;

// The popup's visitor badge: the last two numeric characters of the name, else "•".
std::string avatar(const std::string& visitor);

// Trimmed of white space and line breaks at both ends.
std::string trimmed(const std::string& text);

}  // namespace alerts

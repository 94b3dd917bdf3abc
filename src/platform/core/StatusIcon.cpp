/*
 * Builds the Russian count texts for the status icon, raising negative counts to 0 first.
 */
#include "platform/core/StatusIcon.h"

#include <algorithm>

namespace statusicon {

std::string title(long long unread, long long inbox) {
  unread = std::max(0LL, unread);
  inbox = std::max(0LL, inbox);
  std::string counts;
  if (unread > 0) counts = "непрочитанных: " + std::to_string(unread);
  // Counts of 3 and 2 give "непрочитанных: 3, ждут: 2"; 0 and 2 give "ждут: 2", without the comma.
  if (inbox > 0) counts += (counts.empty() ? "" : ", ") + std::string("ждут: ") + std::to_string(inbox);
  return counts.empty() ? kName : std::string(kName) + " — " + counts;
}

std::string description(long long unread, long long inbox) {
  return "непрочитанных: " + std::to_string(std::max(0LL, unread)) + ", ждут: " + std::to_string(std::max(0LL, inbox));
}

}  // namespace statusicon

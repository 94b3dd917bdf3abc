/*
 * Formats the status icon's tooltip from two counts, showing negative ones as 0.
 */
#include "platform/core/StatusIcon.h"

#include <algorithm>

namespace statusicon {

std::string toolTip(long long unread, long long inbox) {
  return "Quorix — непрочитанных: " + std::to_string(std::max(0LL, unread)) +
         ", ждут: " + std::to_string(std::max(0LL, inbox));
}

}  // namespace statusicon

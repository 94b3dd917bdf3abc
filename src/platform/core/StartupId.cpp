/*
 * Extracts the number after the last "_TIME" of a startup id.
 */
#include "platform/core/StartupId.h"

#include <cstdlib>

namespace startupid {

std::uint32_t time(const std::string& startupId) {
  const std::string mark = "_TIME";
  auto at = startupId.rfind(mark);
  if (at == std::string::npos) return 0;
  const std::string digits = startupId.substr(at + mark.size());
  // Ten digits cannot overflow the conversion, yet 4294967296 still gets through and is turned to
  // 0 below.
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
  return value > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(value);
}

}  // namespace startupid

#include "support/CaseName.h"

#include <cstdio>

std::string caseName(size_t index, std::string_view what) {
  char number[16];
  std::snprintf(number, sizeof number, "%02zu", index);
  std::string name = number;
  // Runs of anything else become one underscore; long texts are cut short.
  bool gap = true;
  for (unsigned char c : what) {
    if (name.size() >= 48) break;
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (keep) {
      if (gap) name += '_';
      name += static_cast<char>(c);
    }
    gap = !keep;
  }
  return name;
}

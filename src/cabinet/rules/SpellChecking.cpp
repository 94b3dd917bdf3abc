/*
 * Reads the spelling languages from a stored comma-separated text: "ru_RU,,ru_RU" gives one entry,
 * and an empty text gives an empty list, not the defaults.
 */
#include "cabinet/rules/SpellChecking.h"

#include <algorithm>
#include <sstream>

namespace cabinet {

std::vector<std::string> spellingLanguages(const std::optional<nlohmann::json>& stored, bool& broken) {
  broken = false;
  std::vector<std::string> languages;
  if (stored && stored->is_string()) {
    std::stringstream list(stored->get<std::string>());
    for (std::string code; std::getline(list, code, ',');)
      if (!code.empty() && std::find(languages.begin(), languages.end(), code) == languages.end())
        languages.push_back(code);
    return languages;
  }
  // Absent or null also falls back to the defaults, but isn't broken.
  broken = stored && !stored->is_null();
  for (const char* code : kSpellingLanguages) languages.emplace_back(code);
  return languages;
}

}  // namespace cabinet

#include "cabinet/rules/DownloadName.h"

#include <cstdio>

namespace cabinet {

namespace {

// Checked after every step that can shorten the name: what is left must name a file in the
// folder, not the folder or the one above it.
std::string fileNameOr(std::string name, const std::string& fallback) {
  return name.empty() || name == "." || name == ".." ? fallback : name;
}

}  // namespace

std::string downloadName(const std::string& suggested) {
  std::string name = suggested;
  if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  name = fileNameOr(name, kFallbackDownloadName);
  if (name.size() <= kMaxDownloadName) return name;
  std::string extension;
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0 && name.size() - dot <= 16)
    extension = name.substr(dot);
  size_t keep = kMaxDownloadName - extension.size();
  // Back to the start of a UTF-8 sequence, so no character is cut in two.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  if (keep == 0) return kFallbackDownloadName + extension;
  // The cut may leave only dots when the rest were stray bytes of no character ("..\xb7…").
  return fileNameOr(name.substr(0, keep) + extension, kFallbackDownloadName + extension);
}

std::filesystem::path uniqueDestination(const std::filesystem::path& folder,
                                        const std::string& suggested,
                                        const std::function<bool(const std::filesystem::path&)>& taken) {
  const std::string name = downloadName(suggested);
  std::string base = name, extension;
  // A dot at the very end splits nothing off, so "name." is followed by "name. 2".
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
  std::filesystem::path candidate = folder / name;
  // The loop ends only when `taken` returns false, so the test must accept some candidate in the
  // end.
  for (unsigned long long counter = 2; taken(candidate); ++counter) {
    std::string next = base + " " + std::to_string(counter);
    if (!extension.empty()) next += "." + extension;
    candidate = folder / next;
  }
  return candidate;
}

std::string quarantineValue(std::time_t now) {
  char value[40];
  // Hex is padded to 8 digits and grows to at most 16, so the longest value is 29 characters and
  // fits the buffer. A time of 1 gives "0081;00000001;Quorix;", and times before the epoch count
  // as 0.
  std::snprintf(value, sizeof value, "0081;%08llx;Quorix;",
                static_cast<unsigned long long>(now < 0 ? 0 : now));
  return value;
}

std::vector<std::pair<std::string, std::string>> downloadMarks(std::time_t now, const std::string& origin,
                                                                const std::string& referrer) {
  std::vector<std::pair<std::string, std::string>> marks{{"com.apple.quarantine", quarantineValue(now)}};
  if (!origin.empty()) marks.emplace_back("xdg.origin.url", origin);
  if (!referrer.empty()) marks.emplace_back("xdg.referrer.url", referrer);
  return marks;
}

}  // namespace cabinet

/*
 * Holds the download name rules against arbitrary bytes: the result must be one usable file name,
 * a second pass must change nothing, and the destination picked for it must lie directly in the
 * given folder.
 */
#include <string>

#include "Targets.h"
#include "cabinet/rules/DownloadName.h"

namespace fuzz {

void downloadName(std::string_view input) {
  const std::string name = cabinet::downloadName(std::string(input));
  require(!name.empty() && name != "." && name != "..", "a name is a file's name");
  require(name.find('/') == std::string::npos && name.find('\\') == std::string::npos, "no separator");
  for (unsigned char c : name) require(c >= 0x20 && c != 0x7f, "no control character");
  require(name.size() <= cabinet::kMaxDownloadName, "a name fits the folder with its counter");
  require(cabinet::downloadName(name) == name, "a clean name stays as it is");
  // The callback ignores the path and answers from a counter: true for the first three calls,
  // false from the fourth on.
  int asked = 0;
  auto chosen = cabinet::uniqueDestination("/downloads", std::string(input),
                                           [&](const std::filesystem::path&) { return ++asked <= 3; });
  require(chosen.parent_path() == "/downloads", "the file stays in the folder");
  require(chosen.filename().string().size() <= 255, "the name fits NAME_MAX");
}

}  // namespace fuzz

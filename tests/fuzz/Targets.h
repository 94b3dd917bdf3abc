#pragma once
// The parsers that take bytes from outside the client, as fuzz targets. Each runs one input
// and stops the process (abort) when a rule the client relies on does not hold; a crash or a
// sanitizer report is a failure too. The same functions run under libFuzzer
// (scripts/fuzz.sh) and replay the kept corpora in the unit tests.
#include <filesystem>
#include <string_view>
#include <vector>

namespace fuzz {

// A service reply: the first byte picks the status, the second the path, the rest is the body.
void serviceReply(std::string_view input);
// A stored file: the first byte picks which (preferences, PIN record, token, window state).
void storedFiles(std::string_view input);
// A text quoted for the page's script.
void jsString(std::string_view input);
// A download name suggested by the page.
void downloadName(std::string_view input);
// A message the page posts to the bridge.
void bridgeMessage(std::string_view input);
// An address and the navigation decision for it.
void navigation(std::string_view input);

struct Target {
  const char* name;  // the corpus folder under tests/fuzz/corpus
  void (*run)(std::string_view);
};
const std::vector<Target>& targets();

// A folder of this process for the targets' scratch files; removeScratch() deletes it.
std::filesystem::path scratchFolder();
void removeScratch();

// Aborts with `what` on the standard error when `holds` is false.
void require(bool holds, const char* what);

}  // namespace fuzz

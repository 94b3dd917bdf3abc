// Every kept fuzz input runs through its target on every test run: what the fuzzer found
// once stays found.
#include <gtest/gtest.h>

#include <filesystem>

#include "Targets.h"
#include "base/Files.h"

namespace {

TEST(FuzzCorpus, EveryKeptInputKeepsTheRules) {
  const std::filesystem::path root = std::filesystem::path(QUORIX_SOURCE_DIR) / "tests/fuzz/corpus";
  for (const auto& target : fuzz::targets()) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / target.name)) {
      auto bytes = files::read(entry.path());
      ASSERT_TRUE(bytes) << entry.path();
      target.run(*bytes);
      ++inputs;
    }
    EXPECT_GT(inputs, 0) << target.name;
  }
  fuzz::removeScratch();
}

}  // namespace

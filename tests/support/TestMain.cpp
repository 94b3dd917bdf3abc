/*
 * Sets up the temporary home before the tests run and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempHome.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto root = TempHome::setUp();
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return rc;
}

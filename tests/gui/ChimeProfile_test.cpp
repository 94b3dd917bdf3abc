#include <gtest/gtest.h>
#include <stdlib.h>

#include "alerts/Chime.h"

namespace {

// Under a named profile the chime is silent and never even built.
TEST(ChimeUnderProfile, IsSilent) {
  // Only valid while nothing has read the profile yet: this test runs in its own process.
  ::setenv("QUORIX_PROFILE", "work", 1);
  chime::play();
  EXPECT_FALSE(chime::built());
  ::unsetenv("QUORIX_PROFILE");
}

}  // namespace

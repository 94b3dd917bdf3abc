#include "alerts/Chime.h"

#include <gtest/gtest.h>

#include "support/Pump.h"

namespace {

// Playing again while the chime sounds restarts it; nothing here may block or crash, with or
// without an audio device.
TEST(Chime, PlaysRepeatedlyWithoutAProfile) {
  ASSERT_EQ(getenv("QUORIX_PROFILE"), nullptr);
  EXPECT_FALSE(chime::built());
  chime::play();
  EXPECT_TRUE(chime::built());
  pumpPending();
  chime::play();
  chime::play();
  pumpPending();
}

}  // namespace

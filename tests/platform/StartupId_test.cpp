// The time in an X11 startup notification id.
#include "platform/core/StartupId.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

struct TimeCase {
  const char* id;
  std::uint32_t time;
};
// 4294967295 is the largest value 32 bits hold and is still returned. One more does not fit and
// gives 0, the same answer as for missing digits, a letter after the digits, no _TIME at all or an
// empty id.
const TimeCase kTimeCases[] = {
    {"gnome-shell/quorix/2345-0-host_TIME123456", 123456},
    {"_TIME1", 1},
    {"launcher_TIME4294967295", 4294967295u},
    {"launcher_TIME4294967296", 0},
    {"launcher_TIME", 0},
    {"launcher_TIME12x", 0},
    {"xdg-activation-token-0b3f", 0},
    {"", 0},
};

class StartupIdTime : public testing::TestWithParam<TimeCase> {};

TEST_P(StartupIdTime, OfAnId) {
  EXPECT_EQ(startupid::time(GetParam().id), GetParam().time) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(Startup, StartupIdTime, testing::ValuesIn(kTimeCases),
                         caseNames<TimeCase>([](const TimeCase& c) { return c.id; }));

}  // namespace

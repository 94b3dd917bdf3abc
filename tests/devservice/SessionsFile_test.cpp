/*
 * Sessions saved to a file by one object must be known to the next: a live token keeps its address
 * and a revoked one its end reason. A file with unusable contents loads as no live sessions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "devservice/Sessions.h"
#include "support/TempHome.h"

namespace {

TEST(DevServiceSessionsFile, ARestartedServiceKnowsItsSessions) {
  auto file = TempHome::makeDir("sessions") / "sessions.json";
  std::string kept, ended;
  {
    devservice::Sessions sessions;
    sessions.keepIn(file);
    kept = sessions.open("operator@example.com");
    ended = sessions.open("demo@quorix.local");
    sessions.revoke(std::string_view("demo@quorix.local"), "elsewhere");
  }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  devservice::Sessions again;
  again.keepIn(file);
  EXPECT_EQ(again.emailOf(kept), "operator@example.com");
  EXPECT_EQ(again.emailOf(ended), std::nullopt);
  EXPECT_EQ(again.endReason(ended), "elsewhere");

  // The last text has the right outer shape but a number where the entry's data belongs.
  for (std::string broken : {"", "[1]", "{\"live\": 5}", "{\"live\": {\"t\": 1}}"}) {
    std::ofstream(file) << broken;
    devservice::Sessions fresh;
    fresh.keepIn(file);
    EXPECT_TRUE(fresh.liveEmails().empty()) << broken;
  }
}

}  // namespace

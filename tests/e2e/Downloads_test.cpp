// A download from the cabinet page, as the operator sees it: the file in the Downloads folder
// and its entry in the window's list with the way to it.
#include <gtest/gtest.h>

#include "e2e/Journey.h"

namespace {

using e2e::contains;
using e2e::waitFor;

class Downloads : public e2e::Journey {};

TEST_F(Downloads, TheWeeksReportIsListedWithTheWayToTheFolder) {
  signInWithNewPin("1357");
  auto state = client->ask("state");
  ASSERT_TRUE(state);
  EXPECT_FALSE(contains(*state, "downloads=")) << *state;

  auto clicked = client->ask("js:document.querySelector('.links a[href=\"/app/files/report.pdf\"]').click(), 'ok'");
  ASSERT_EQ(clicked.value_or("<no answer>"), "ok");
  const auto file = home / "home" / "Downloads" / "report.pdf";
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); }, 20));

  auto listed = client->askUntil("state", [](const std::string& r) { return contains(r, "[Показать в папке, Открыть]"); });
  ASSERT_TRUE(listed);
  EXPECT_TRUE(contains(*listed, "downloads=[\"report.pdf: ")) << *listed;
  EXPECT_TRUE(contains(*listed, " [Показать в папке, Открыть]\"]")) << *listed;
}

}  // namespace

// The flags of quorix-devservice.
#include "devservice/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(DevServiceCommandLine, FlagsSetTheLaunch) {
  auto defaults = std::get<devservice::Launch>(devservice::parseCommandLine({}));
  EXPECT_EQ(defaults.port, 0);
  EXPECT_EQ(defaults.options.operators, (Args{"operator@example.com", "demo@quorix.local"}));
  EXPECT_EQ(defaults.options.codeLifetime, 300);
  EXPECT_EQ(defaults.options.resendAfter, 30);
  EXPECT_EQ(defaults.options.mailFrom, "noreply@quorix.ru");
  EXPECT_FALSE(defaults.help);

  auto launch = std::get<devservice::Launch>(devservice::parseCommandLine(
      {"--port", "8765", "--operator", "a@shop.example", "--operator=B@Shop.example", "--operator",
       "A@SHOP.example", "--code-lifetime", "12.5", "--resend-after=0", "--mail-from",
       "robot@quorix.local"}));
  EXPECT_EQ(launch.port, 8765);
  EXPECT_EQ(launch.options.operators, (Args{"operator@example.com", "demo@quorix.local",
                                            "a@shop.example", "B@Shop.example"}));
  EXPECT_EQ(launch.options.codeLifetime, 12.5);
  EXPECT_EQ(launch.options.resendAfter, 0);
  EXPECT_EQ(launch.options.mailFrom, "robot@quorix.local");

  EXPECT_TRUE(std::get<devservice::Launch>(devservice::parseCommandLine({"--help"})).help);
}

// The parser returns either a Launch or a text that says what is wrong, and that text must name
// the offending argument. Port 65536 is one above the highest port. A fraction is refused for
// --resend-after, although --code-lifetime takes 12.5.
TEST(DevServiceCommandLine, NonsenseIsRefusedWithAReason) {
  const std::pair<Args, const char*> cases[] = {
      {{"--port"}, "--port"},
      {{"--port", "65536"}, "--port"},
      {{"--port", "80x"}, "--port"},
      {{"--port", "-1"}, "--port"},
      {{"--operator"}, "--operator"},
      {{"--operator", "  "}, "--operator"},
      {{"--code-lifetime", "0"}, "--code-lifetime"},
      {{"--code-lifetime", "soon"}, "--code-lifetime"},
      {{"--resend-after", "-5"}, "--resend-after"},
      {{"--resend-after", "1.5"}, "--resend-after"},
      {{"--mail-from="}, "--mail-from"},
      {{"--verbose"}, "--verbose"},
      {{"8765"}, "8765"},
  };
  for (auto& [args, named] : cases) {
    auto parsed = devservice::parseCommandLine(args);
    // get_if gives a null pointer when the arguments were accepted, so the assertion stops the
    // test before the text is read.
    auto* complaint = std::get_if<std::string>(&parsed);
    ASSERT_NE(complaint, nullptr) << args[0];
    EXPECT_NE(complaint->find(named), std::string::npos) << *complaint;
  }
}

}  // namespace

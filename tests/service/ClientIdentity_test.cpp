/*
 * Checks how the client names itself to the service, from build settings and the system it runs
 * on. Functions that take their inputs as arguments are run over fixed texts. version(), build()
 * and userAgent() take none and depend on the build and machine, so they are compared with those
 * functions or matched against a pattern.
 */
#include "service/ClientIdentity.h"

#include <gtest/gtest.h>

#include <regex>

#include "BuildConfig.h"
#include "service/API.h"

namespace {

TEST(ClientIdentity, VersionAndBuildStandInWhenTheBuildHasNone) {
  EXPECT_EQ(api::versionFrom(""), "0");
  EXPECT_EQ(api::versionFrom("1.4.2"), "1.4.2");
  EXPECT_EQ(api::buildFrom(""), "\u2014");
  EXPECT_EQ(api::buildFrom("57"), "57");
  EXPECT_EQ(api::version(), api::versionFrom(buildconfig::kVersion));
  EXPECT_EQ(api::build(), api::buildFrom(buildconfig::kBuild));
}

TEST(ClientIdentity, MajorMinorDropsThePatch) {
  // Both parts are read as numbers, so "22.04" becomes "22.4". A missing or empty minor counts as
  // 0 ("12" and "7." end in ".0"), and text that does not start with a digit gives an empty
  // result.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"14.5.1", "14.5"}, {"14.5", "14.5"},     {"12", "12.0"},         {"22.04", "22.4"},
      {"6.1.0-18-amd64", "6.1"}, {"6.18.44-fc-v3296", "6.18"}, {"7.", "7.0"},
      {"", ""},          {"rolling", ""},      {"v6.1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(api::majorMinor(c.text), c.expected) << c.text;
}

TEST(ClientIdentity, UserAgentNamesVersionPlatformAndMajorMinor) {
  EXPECT_EQ(api::userAgentFor("1.4.2", "macOS", "14.5.1"), "Quorix-Mac/1.4.2 (macOS 14.5)");
  EXPECT_EQ(api::userAgentFor("0", "Debian", "12"), "Quorix-Mac/0 (Debian 12.0)");
  // Nothing that would break the header or its comment gets through.
  EXPECT_EQ(api::userAgentFor("1", "Bad (x)\r\nX-Evil: 1", "3.2"), "Quorix-Mac/1 (Bad xX-Evil: 1 3.2)");

  // The character class takes printable ASCII except the two parentheses, so a platform name
  // cannot close the comment early.
  std::regex shape("Quorix-Mac/" + api::version() + R"( \([ -'*-~]+ [0-9]+\.[0-9]+\))");
  EXPECT_TRUE(std::regex_match(api::userAgent(), shape)) << api::userAgent();
}

TEST(ClientIdentity, OsVersionPrefersTheDistributionAndFallsBackToTheKernel) {
  const std::string kernel = "6.1.0-18-amd64";
  // The release file counts when it has both a NAME and a numeric VERSION_ID; one without the
  // other, or "rolling", gives "Linux" with the kernel's version.
  struct Case {
    std::string osRelease;
    api::OsVersion expected;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
       "VERSION_ID=\"12\"\nID=debian\n",
       {"Debian", "12"}},
      {"NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\n", {"Ubuntu", "22.04"}},
      {"NAME='Fedora Linux'\r\nVERSION_ID=39\r\n", {"Fedora Linux", "39"}},
      {"# comment\nNAME=\"Say \\\"Hi\\\"\"\nVERSION_ID=1.2\n", {"Say \"Hi\"", "1.2"}},
      {"NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling\n", {"Linux", kernel}},
      {"NAME=\"Odd\"\nVERSION_ID=\"rolling\"\n", {"Linux", kernel}},
      {"VERSION_ID=3\n", {"Linux", kernel}},
      {"", {"Linux", kernel}},
  };
  for (const auto& c : cases) {
    auto os = api::osVersionFrom(c.osRelease, kernel);
    EXPECT_EQ(os.name, c.expected.name) << c.osRelease;
    EXPECT_EQ(os.version, c.expected.version) << c.osRelease;
  }
}

}  // namespace

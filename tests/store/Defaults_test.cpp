// The companion command, run as a separate process like an operator would.
#include <gtest/gtest.h>

#include "base/Files.h"
#include "store/Prefs.h"
#include "support/Process.h"

namespace {

// Puts the command's path in front of the arguments, so each case lists just what an operator
// would type. The env map is handed to that one run, and this process's own environment is left as
// it is.
ProcessResult defaults(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
  args.insert(args.begin(), QUORIX_DEFAULTS_BIN);
  return runProcess(args, env);
}

TEST(Defaults, WriteThenReadEachType) {
  struct Case {
    std::vector<std::string> write;
    std::string printed;
  };
  // In each case write[0] is the key, followed by the type flag and the text. A read prints the
  // value and a newline, so a stored empty string gives "\n", while an absent key prints nothing
  // and fails.
  for (const Case& c : std::vector<Case>{{{"server", "-string", "https://x.example:8443"}, "https://x.example:8443\n"},
                                         {{"server", "-string", ""}, "\n"},
                                         {{"pinFailures", "-int", "-4"}, "-4\n"},
                                         {{"zoom", "-float", "1.5"}, "1.5\n"},
                                         {{"launchAsked", "-bool", "true"}, "true\n"},
                                         {{"touchID", "-bool", "false"}, "false\n"}}) {
    std::vector<std::string> args = {"write"};
    args.insert(args.end(), c.write.begin(), c.write.end());
    ASSERT_EQ(defaults(args).exitCode, 0) << c.write[0];
    auto read = defaults({"read", c.write[0]});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.out, c.printed);
  }
}

TEST(Defaults, TheClientSeesWhatTheCommandWrote) {
  EXPECT_EQ(prefs::domain().string("debugDir"), "");
  ASSERT_EQ(defaults({"write", "debugDir", "-string", "/tmp/q"}).exitCode, 0);
  EXPECT_EQ(prefs::domain().string("debugDir"), "/tmp/q");
  ASSERT_EQ(defaults({"write", "pinFailures", "-int", "2"}).exitCode, 0);
  // The type is checked through object(), because integer() would also turn a stored text "2" into
  // 2 and hide a wrong type.
  EXPECT_TRUE(prefs::domain().object("pinFailures")->is_number_integer());
  ASSERT_EQ(defaults({"delete", "debugDir"}).exitCode, 0);
  // string() gives "" for an absent key and for an empty one alike; object() tells them apart.
  EXPECT_EQ(prefs::domain().object("debugDir"), std::nullopt);
}

TEST(Defaults, AbsentKeyAndBadInputFail) {
  EXPECT_NE(defaults({"read", "nothing"}).exitCode, 0);
  EXPECT_EQ(defaults({"read", "nothing"}).out, "");
  EXPECT_EQ(defaults({"delete", "nothing"}).exitCode, 0);
  // Each write breaks one rule: 1.5 is not whole, twenty nines do not fit in 64 bits, abc is no
  // number, maybe is no boolean and -date is no known type. The last case is an unknown verb.
  for (std::vector<std::string> bad : {std::vector<std::string>{"write", "k", "-int", "1.5"},
                                       {"write", "k", "-int", "99999999999999999999"},
                                       {"write", "k", "-float", "abc"},
                                       {"write", "k", "-bool", "maybe"},
                                       {"write", "k", "-date", "x"},
                                       {"frobnicate", "k"}}) {
    EXPECT_NE(defaults(bad).exitCode, 0) << bad[0] << " " << bad.back();
  }
  // After all those refusals the key must still be absent, so no failed write stored a zero or a
  // partly parsed value.
  EXPECT_NE(defaults({"read", "k"}).exitCode, 0);
}

TEST(Defaults, ProfilesHaveSeparateDomains) {
  ASSERT_EQ(defaults({"write", "email", "-string", "a@work"}, {{"QUORIX_PROFILE", "work"}}).exitCode, 0);
  EXPECT_EQ(defaults({"read", "email"}, {{"QUORIX_PROFILE", "work"}}).out, "a@work\n");
  // A key set under one profile shows neither under another profile nor without one; there is no
  // fallback between domains.
  EXPECT_NE(defaults({"read", "email"}, {{"QUORIX_PROFILE", "home"}}).exitCode, 0);
  EXPECT_NE(defaults({"read", "email"}).exitCode, 0);
  EXPECT_EQ(defaults({"read", "email"}, {{"QUORIX_PROFILE", ""}}).exitCode, 1);  // empty = no profile
  EXPECT_TRUE(std::filesystem::exists(prefs::domainFile("work")));
}

TEST(Defaults, FollowsXdgConfigHome) {
  auto other = std::filesystem::temp_directory_path() / ("quorix-xdg-" + std::to_string(::getpid()));
  ASSERT_EQ(defaults({"write", "zoom", "-float", "0.8"}, {{"XDG_CONFIG_HOME", other.string()}}).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(other / "quorix"));
  // Only the child got the other folder, so this process's own domain must not have gained the
  // key.
  EXPECT_EQ(prefs::domain().object("zoom"), std::nullopt);
  std::filesystem::remove_all(other);
}

TEST(Defaults, HelpAndVersionAnswerOnStdout) {
  auto help = defaults({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  EXPECT_EQ(help.out.rfind("usage: quorix-defaults write KEY", 0), 0u) << help.out;
  auto version = defaults({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("quorix-defaults ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
  // An unknown option exits with 2, apart from the 1 that reading an absent key gives.
  EXPECT_EQ(defaults({"--bogus"}).exitCode, 2);
}

}  // namespace

// The client's command line: --version, --help, and nothing else.
#include <gtest/gtest.h>

#include <sstream>

#include "app/rules/CommandLine.h"
#include "support/Language.h"

namespace {

using shell::CommandLine;
using Action = shell::CommandLine::Action;

// At most one argument is understood. In the rows with two, the second is the one reported, even
// when it would be valid alone: "--version --help" complains about "--help".
TEST(CommandLine, OnlyVersionAndHelpAreUnderstood) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string argument;
  };
  // Matching is exact and case-sensitive, with no short forms. No arguments means run, whereas one
  // empty argument is unknown, so the two must not be confused although both report an empty
  // string.
  const Case cases[] = {
      {{}, Action::run, ""},
      {{"--version"}, Action::version, ""},
      {{"--help"}, Action::help, ""},
      {{"-v"}, Action::unknown, "-v"},
      {{"--Version"}, Action::unknown, "--Version"},
      {{""}, Action::unknown, ""},
      {{"--version", "--help"}, Action::unknown, "--help"},
      {{"--help", "extra"}, Action::unknown, "extra"},
      {{"--gapplication-service"}, Action::unknown, "--gapplication-service"},
      {{"-h"}, Action::unknown, "-h"},
      {{"--help", "--help"}, Action::unknown, "--help"},
      {{"--", "--version"}, Action::unknown, "--version"},  // after "--" nothing is an option
  };
  for (const auto& c : cases) {
    auto line = shell::parseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.argument, c.argument) << testing::PrintToString(c.arguments);
  }
}

TEST(CommandLine, VersionPrintsTheVersionAndTheBuild) {
  std::ostringstream out, err;
  // The return value is the exit status. A requested answer goes to the first stream and leaves
  // the error stream empty.
  EXPECT_EQ(shell::answerCommandLine({Action::version, ""}, "1.4.2", "57", out, err), 0);
  EXPECT_EQ(out.str(), "Quorix 1.4.2 · сборка 57\n");
  EXPECT_EQ(err.str(), "");
}

TEST(CommandLine, HelpNamesBothOptions) {
  std::ostringstream out, err;
  EXPECT_EQ(shell::answerCommandLine({Action::help, ""}, "1.4.2", "57", out, err), 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means the text begins
  // with the usage line.
  EXPECT_EQ(out.str().rfind("Использование: quorix [--version | --help]\n", 0), 0u) << out.str();
  EXPECT_NE(out.str().find("--version"), std::string::npos);
  EXPECT_EQ(err.str(), "");
}

TEST(CommandLine, AnUnknownArgumentIsAnErrorOnStderr) {
  for (const char* language : kLanguages) {
    InLanguage text(language);
    std::ostringstream out, err;
    // Status 2 sets a bad argument apart from an answered one, which gives 0. Nothing may reach
    // standard output, so a script that captures it never takes the complaint for an answer.
    EXPECT_EQ(shell::answerCommandLine({Action::unknown, "--sync"}, "1.4.2", "57", out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), text("quorix: неизвестный параметр «--sync»\nИспользование: quorix [--version | --help]\n",
                              "quorix: unknown option “--sync”\nUsage: quorix [--version | --help]\n"));
  }
}

}  // namespace

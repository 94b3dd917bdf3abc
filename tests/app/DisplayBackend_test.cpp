/*
 * Checks which GDK backends the client allows itself and which launch token it picks. The backend
 * rules are a table run as a parameterized suite, where each row's two environment values go
 * through allowedBackends. The token rules are direct calls to launchToken.
 */
#include "app/rules/DisplayBackend.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

struct BackendCase {
  const char* what;
  const char* gdkBackend;
  const char* display;
  // nullopt means no preference is imposed: either GDK_BACKEND already holds a choice, or DISPLAY
  // is missing or empty.
  std::optional<std::string> allowed;
};
const BackendCase kBackendCases[] = {
    {"Wayland session with XWayland", nullptr, ":0", "x11,*"},
    {"X11 session", nullptr, ":1", "x11,*"},
    {"Wayland only", nullptr, nullptr, std::nullopt},
    {"empty DISPLAY counts as none", nullptr, "", std::nullopt},
    {"GDK_BACKEND wayland wins", "wayland", ":0", std::nullopt},
    {"GDK_BACKEND x11 wins", "x11", ":0", std::nullopt},
    {"GDK_BACKEND without any display", "wayland", nullptr, std::nullopt},
    {"empty GDK_BACKEND counts as none", "", ":0", "x11,*"},
};

class DisplayBackend : public testing::TestWithParam<BackendCase> {};

TEST_P(DisplayBackend, Allowed) {
  const BackendCase& c = GetParam();
  EXPECT_EQ(shell::allowedBackends(c.gdkBackend, c.display), c.allowed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Shell, DisplayBackend, testing::ValuesIn(kBackendCases),
                         caseNames<BackendCase>([](const BackendCase& c) { return c.what; }));

TEST(DisplayBackend, LaunchToken) {
  EXPECT_EQ(shell::launchToken("id_TIME5", "token"), "id_TIME5");
  EXPECT_EQ(shell::launchToken(nullptr, "token"), "token");
  // An empty first value falls through to the second just as null does, and two nulls give an
  // empty string.
  EXPECT_EQ(shell::launchToken("", "token"), "token");
  EXPECT_EQ(shell::launchToken(nullptr, ""), "");
  EXPECT_EQ(shell::launchToken(nullptr, nullptr), "");
}

}  // namespace

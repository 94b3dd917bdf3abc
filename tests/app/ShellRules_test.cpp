/*
 * Checks the small decisions of the shell: badge and version labels, the rail's width, the click
 * on the status icon, the first screen at launch and the application id per profile, then how the
 * window's state is stored and read. The label and click tests are plain tables of input and
 * result. The launch tests work on the shared store and preferences, because deciding the screen
 * also wipes the token, the PIN and the failure counter when it ends at the login. Those rows
 * therefore set their state first and check what is left of it.
 */
#include "app/rules/ShellRules.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <set>

#include "store/Prefs.h"
#include "store/Store.h"
#include "support/Language.h"

namespace {

TEST(ShellRules, BadgeLabel) {
  struct Case {
    long long count;
    std::optional<std::string> label;
  };
  // Zero and negative counts give no badge at all, not "0". Two digits are the most shown: 99
  // stays as it is, 100 becomes "99+".
  for (const Case& c : std::vector<Case>{{-1, std::nullopt},
                                         {0, std::nullopt},
                                         {1, "1"},
                                         {7, "7"},
                                         {99, "99"},
                                         {100, "99+"},
                                         {150, "99+"}})
    EXPECT_EQ(shell::badgeLabel(c.count), c.label) << c.count;
}

TEST(ShellRules, RailWidth) {
  // Negative widths are raised to 0; others pass unchanged.
  EXPECT_EQ(shell::railWidth(-5), 0);
  EXPECT_EQ(shell::railWidth(0), 0);
  EXPECT_EQ(shell::railWidth(264), 264);
}

TEST(ShellRules, VersionLabel) {
  for (const char* language : kLanguages) {
    InLanguage text(language);
    EXPECT_EQ(shell::versionLabel("1.4.2", "57"), text("Quorix 1.4.2 · сборка 57", "Quorix 1.4.2 · build 57"));
    EXPECT_EQ(shell::versionLabel("0", "—"), text("Quorix 0 · сборка —", "Quorix 0 · build —"));
  }
}

TEST(ShellRules, TheStatusIconHidesOnlyAWindowInUse) {
  struct Case {
    bool shown, minimized, active, hides;
  };
  // Hiding needs shown, not minimized and active together. The fourth row matters because a window
  // may still count as active while minimized, and a click should then bring it back.
  for (const Case& c : std::vector<Case>{{true, false, true, true},     // in front, in use
                                         {true, false, false, false},   // covered, or another in use
                                         {true, true, false, false},    // minimized
                                         {true, true, true, false},     // minimized while it had the focus
                                         {false, false, false, false},  // hidden
                                         {false, false, true, false}})
    EXPECT_EQ(shell::statusIconClickHides(c.shown, c.minimized, c.active), c.hides)
        << c.shown << c.minimized << c.active;
}

TEST(ShellRules, LaunchDecision) {
  struct Case {
    const char* name;
    std::optional<std::string> token, pin;
    shell::LaunchScreen screen;
  };
  // 48 equal bytes serve as the PIN record. Its content plays no part in the choice of screen: the
  // two-byte "xx" leads to the unlock screen as well.
  const std::string record(48, '\x01');
  for (const Case& c : std::vector<Case>{
           {"both", "tok", record, shell::LaunchScreen::pinUnlock},
           {"empty token is damage", "", record, shell::LaunchScreen::login},
           {"damaged pin is not examined", "tok", "xx", shell::LaunchScreen::pinUnlock},
           {"token only", "tok", std::nullopt, shell::LaunchScreen::login},
           {"pin only", std::nullopt, record, shell::LaunchScreen::login},
           {"non-UTF-8 token", "\xff\xfe", record, shell::LaunchScreen::login},
           {"none", std::nullopt, std::nullopt, shell::LaunchScreen::login}}) {
    // The store is shared between the rows, so what the last one left is removed first. A field
    // without a value then really is absent, which is not the same as an empty token.
    store::remove("token");
    store::remove("pin");
    if (c.token) store::save("token", *c.token);
    if (c.pin) store::save("pin", *c.pin);
    // Three failures are below the five that wipe, so the counter does not decide here. Being
    // above zero, it shows whether the login path reset it.
    prefs::domain().set("pinFailures", 3);
    EXPECT_EQ(shell::decideLaunch(store::current()), c.screen) << c.name;
    // Arriving at the login leaves nothing behind: even a good PIN record goes when its token is
    // missing or damaged. On the unlock path all three values must stay untouched, or a restart
    // would give back the attempts already used.
    if (c.screen == shell::LaunchScreen::login) {
      EXPECT_FALSE(store::read("token")) << c.name;
      EXPECT_FALSE(store::read("pin")) << c.name;
      EXPECT_EQ(prefs::domain().integer("pinFailures"), 0) << c.name;
    } else {
      EXPECT_EQ(store::read("token"), c.token) << c.name;
      EXPECT_EQ(store::read("pin"), c.pin) << c.name;
      EXPECT_EQ(prefs::domain().integer("pinFailures"), 3) << c.name;
    }
  }
}

TEST(ShellRules, ACounterLeftAtFiveWipesAtLaunch) {
  const std::string record(48, '\x01');
  // Token and PIN are both good here, so the counter alone forces the login. Values above five
  // count too, so the check cannot be for equality.
  for (long long failures : {5LL, 6LL, 1000LL}) {
    store::save("token", "tok");
    store::save("pin", record);
    prefs::domain().set("pinFailures", failures);
    EXPECT_EQ(shell::decideLaunch(store::current()), shell::LaunchScreen::login) << failures;
    EXPECT_FALSE(store::read("token")) << failures;
    EXPECT_FALSE(store::read("pin")) << failures;
    EXPECT_EQ(prefs::domain().integer("pinFailures"), 0) << failures;
  }
}

TEST(ShellRules, ApplicationIdIsValidAndPerProfile) {
  const std::string bundle = "ru.quorix.Quorix";
  EXPECT_EQ(shell::applicationId(bundle, std::nullopt), bundle);
  std::set<std::string> seen;
  // Without a profile the id is the bundle's own. These names are awkward on purpose: "work" and
  // "Work" must stay apart, "../x" and Cyrillic hold characters that an id does not allow, and 300
  // letters exceed GApplication's limit of 255. Appending the name as it stands would not do.
  for (const std::string& profile : std::vector<std::string>{"work", "Work", "1", "a.b", "../x", "рабочий", std::string(300, 'z')}) {
    auto id = shell::applicationId(bundle, profile);
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
    // insert reports false for an id already seen. Two profiles sharing one would be taken for the
    // same application.
    EXPECT_TRUE(seen.insert(id).second) << profile;
  }
}

}  // namespace

#include "app/rules/WindowState.h"

namespace {

TEST(WindowState, RoundTripsAndToleratesBrokenFiles) {
  WindowState s;
  s.width = 1500;
  s.height = 900;
  s.maximized = true;
  s.save(store::current());
  auto back = WindowState::load(store::current());
  EXPECT_EQ(back.width, 1500);
  EXPECT_EQ(back.height, 900);
  EXPECT_TRUE(back.maximized);

  struct Case {
    const char* text;
    int width, height;
  };
  // Text that is not an object, or a value of the wrong type, gives the default 1280 by 820.
  // Numbers are clamped instead: 10 and -3 rise to 900 by 600, and 99999999999, too large for a
  // 32-bit int, comes down to 16384 instead of wrapping.
  for (const Case& c : std::vector<Case>{{"", 1280, 820},
                                         {"{\"width\": \"wide\"}", 1280, 820},
                                         {"{\"width\": 10, \"height\": -3}", 900, 600},
                                         {"{\"width\": 99999999999, \"height\": 700}", 16384, 700},
                                         {"[1280, 820]", 1280, 820}}) {
    auto state = WindowState::parse(c.text);
    EXPECT_EQ(state.width, c.width) << c.text;
    EXPECT_EQ(state.height, c.height) << c.text;
    EXPECT_FALSE(state.maximized);
  }
  // With the file gone, loading falls back to the defaults like a broken file does.
  store::remove("window.json");
  EXPECT_EQ(WindowState::load(store::current()).width, WindowState::kDefaultWidth);
}

}  // namespace

// The shell's flow from screen to screen: every event in every state, then whole journeys on
// the manual clock, with events posted and timed as the shell has them.
#include "app/rules/ShellFlow.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/ManualLoop.h"

namespace {

using shell::Event;
using shell::Phase;
using shell::Screen;

constexpr std::array kPhases{Phase::signedOut, Phase::signingIn, Phase::choosingPin,
                             Phase::unlocking, Phase::cabinet,   Phase::locked};

const char* nameOf(Phase phase) {
  constexpr std::array names{"signedOut", "signingIn", "choosingPin", "unlocking", "cabinet", "locked"};
  return names[static_cast<size_t>(phase)];
}

TEST(ShellFlow, EveryEventInEveryState) {
  constexpr std::optional<Phase> no = std::nullopt;
  constexpr auto in = Phase::signingIn;
  constexpr auto pin = Phase::choosingPin;
  constexpr auto unlock = Phase::unlocking;
  constexpr auto cab = Phase::cabinet;
  constexpr auto locked = Phase::locked;
  struct Row {
    Event event;
    const char* name;
    // From signedOut, signingIn, choosingPin, unlocking, cabinet, locked.
    std::array<std::optional<Phase>, 6> to;
  };
  for (const Row& row : std::vector<Row>{
           {Event::launchedSignedIn, "launchedSignedIn", {unlock, no, no, no, no, no}},
           {Event::launchedSignedOut, "launchedSignedOut", {in, no, no, no, no, no}},
           {Event::signedIn, "signedIn", {no, pin, no, no, no, no}},
           {Event::pinSet, "pinSet", {no, no, cab, no, no, no}},
           {Event::pinAccepted, "pinAccepted", {no, no, no, unlock, no, no}},
           {Event::pinDone, "pinDone", {no, no, no, cab, no, no}},
           {Event::engineReady, "engineReady", {no, no, no, unlock, no, no}},
           {Event::cabinetAsked, "cabinetAsked", {cab, cab, cab, cab, cab, cab}},
           {Event::noToken, "noToken", {in, in, in, in, in, in}},
           {Event::lock, "lock", {no, no, no, no, locked, no}},
           {Event::changePin, "changePin", {no, no, no, no, locked, no}},
           {Event::unlocked, "unlocked", {no, no, no, no, no, cab}},
           {Event::signedOut, "signedOut", {in, in, in, in, in, in}},
       })
    for (Phase from : kPhases)
      EXPECT_EQ(shell::next(from, row.event), row.to[static_cast<size_t>(from)]) << row.name << " in " << nameOf(from);
}

TEST(ShellFlow, WhatEachStateShowsAndOffers) {
  struct Row {
    Phase phase;
    Screen screen;
    bool cabinetShown, lockable;
  };
  for (const Row& row : std::vector<Row>{{Phase::signedOut, Screen::none, false, false},
                                         {Phase::signingIn, Screen::login, false, false},
                                         {Phase::choosingPin, Screen::pinCreate, false, false},
                                         {Phase::unlocking, Screen::pinUnlock, false, false},
                                         {Phase::cabinet, Screen::cabinet, true, true},
                                         {Phase::locked, Screen::cabinet, true, false}}) {
    EXPECT_EQ(shell::screenOf(row.phase), row.screen) << nameOf(row.phase);
    EXPECT_EQ(shell::cabinetShown(row.phase), row.cabinetShown) << nameOf(row.phase);
    EXPECT_EQ(shell::lockable(row.phase), row.lockable) << nameOf(row.phase);
  }
}

// The flow as the shell drives it: events arrive on the main loop, some at once, some after a
// pause, and an event meant for a state that is gone by then changes nothing.
class ShellJourney : public testing::Test {
 protected:
  void SetUp() override { loop = ManualLoop::install(); }
  void post(Event event) {
    loop->post([this, event] { take(event); });
  }
  void after(double seconds, Event event) {
    loop->after(seconds, [this, event] { take(event); });
  }
  void take(Event event) {
    if (auto to = shell::next(now, event)) now = *to;
    seen.push_back(now);
  }
  std::shared_ptr<ManualLoop> loop;
  Phase now = Phase::signedOut;
  std::vector<Phase> seen;
};

TEST_F(ShellJourney, FirstSignInThenLockAndUnlock) {
  take(Event::launchedSignedOut);
  take(Event::signedIn);
  EXPECT_EQ(now, Phase::choosingPin);
  post(Event::pinSet);
  loop->drain();
  EXPECT_EQ(now, Phase::cabinet);
  take(Event::lock);
  take(Event::lock);  // a second lock under the PIN changes nothing
  take(Event::changePin);
  EXPECT_EQ(now, Phase::locked);
  take(Event::unlocked);
  EXPECT_EQ(now, Phase::cabinet);
  EXPECT_EQ(seen, (std::vector<Phase>{Phase::signingIn, Phase::choosingPin, Phase::cabinet, Phase::locked,
                                      Phase::locked, Phase::locked, Phase::cabinet}));
}

TEST_F(ShellJourney, TheRightPinShowsTheCabinetAfterThePause) {
  take(Event::launchedSignedIn);
  post(Event::engineReady);  // the warm-up is posted once the unlock screen is up
  loop->drain();
  EXPECT_EQ(now, Phase::unlocking);
  take(Event::pinAccepted);
  after(0.25, Event::pinDone);
  loop->advance(0.2);
  EXPECT_EQ(now, Phase::unlocking) << "the accepted PIN stays on screen during the pause";
  loop->advance(0.05);
  EXPECT_EQ(now, Phase::cabinet);
}

TEST_F(ShellJourney, EventsForAStateThatIsGoneChangeNothing) {
  take(Event::launchedSignedIn);
  take(Event::pinAccepted);
  after(0.25, Event::pinDone);
  post(Event::engineReady);
  take(Event::signedOut);  // the page sent the operator to the sign-in during the pause
  loop->advance(1);
  EXPECT_EQ(now, Phase::signingIn);
  take(Event::signedIn);
  post(Event::unlocked);  // a PIN overlay of the earlier cabinet going away late
  after(1, Event::pinDone);
  loop->advance(2);
  EXPECT_EQ(now, Phase::choosingPin);
}

}  // namespace

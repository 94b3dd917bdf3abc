#include "app/rules/ShellFlow.h"

namespace shell {

namespace {

struct Step {
  Phase from;
  Event event;
  Phase to;
};

constexpr Step kSteps[] = {
    {Phase::signedOut, Event::launchedSignedIn, Phase::unlocking},
    {Phase::signedOut, Event::launchedSignedOut, Phase::signingIn},
    // The token is stored even after its screen went; the new PIN follows only on it.
    {Phase::signingIn, Event::signedIn, Phase::choosingPin},
    {Phase::choosingPin, Event::pinSet, Phase::cabinet},
    {Phase::unlocking, Event::pinAccepted, Phase::unlocking},
    {Phase::unlocking, Event::engineReady, Phase::unlocking},
    {Phase::unlocking, Event::pinDone, Phase::cabinet},
    {Phase::cabinet, Event::lock, Phase::locked},
    {Phase::cabinet, Event::changePin, Phase::locked},
    {Phase::locked, Event::unlocked, Phase::cabinet},
};

}  // namespace

std::optional<Phase> next(Phase now, Event event) {
  // From any state: a new cabinet replaces whatever was shown, a sign-out leads to the sign-in.
  if (event == Event::cabinetAsked) return Phase::cabinet;
  if (event == Event::noToken || event == Event::signedOut) return Phase::signingIn;
  for (const Step& step : kSteps)
    if (step.from == now && step.event == event) return step.to;
  return std::nullopt;
}

Screen screenOf(Phase phase) {
  switch (phase) {
    case Phase::signedOut:
      return Screen::none;
    case Phase::signingIn:
      return Screen::login;
    case Phase::choosingPin:
      return Screen::pinCreate;
    case Phase::unlocking:
      return Screen::pinUnlock;
    case Phase::cabinet:
    case Phase::locked:
      return Screen::cabinet;
  }
  return Screen::none;
}

bool cabinetShown(Phase phase) { return phase == Phase::cabinet || phase == Phase::locked; }

bool lockable(Phase phase) { return phase == Phase::cabinet; }

}  // namespace shell

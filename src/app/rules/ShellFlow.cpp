#include "app/rules/ShellFlow.h"

namespace shell {

std::optional<Phase> next(Phase now, Event event) {
  switch (event) {
    case Event::launchedSignedIn:
      if (now == Phase::signedOut) return Phase::unlocking;
      break;
    case Event::launchedSignedOut:
      if (now == Phase::signedOut) return Phase::signingIn;
      break;
    case Event::signedIn:
      // Stored even after the screen went; the PIN follows only from the sign-in screen.
      if (now == Phase::signingIn) return Phase::choosingPin;
      break;
    case Event::pinSet:
      if (now == Phase::choosingPin) return Phase::cabinet;
      break;
    case Event::pinAccepted:
    case Event::engineReady:
      if (now == Phase::unlocking) return Phase::unlocking;
      break;
    case Event::pinDone:
      if (now == Phase::unlocking) return Phase::cabinet;
      break;
    case Event::cabinetAsked:
      return Phase::cabinet;  // a new cabinet replaces whatever was shown
    case Event::noToken:
    case Event::signedOut:
      return Phase::signingIn;
    case Event::lock:
    case Event::changePin:
      if (lockable(now)) return Phase::locked;
      break;
    case Event::unlocked:
      if (now == Phase::locked) return Phase::cabinet;
      break;
  }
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

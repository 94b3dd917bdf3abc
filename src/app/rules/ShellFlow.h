#pragma once
#include <optional>

// The main window's flow from screen to screen, without the screens: which one an event leads
// to, and what the menus offer on each.
namespace shell {

// The shell's states, in the order the shell declares them.
enum class Phase {
  signedOut,    // nothing on screen yet
  signingIn,    // the e-mail, then the code
  choosingPin,  // a new PIN, typed twice
  unlocking,    // the PIN for the stored sign-in; the cabinet warms up behind it
  cabinet,      // the cabinet page
  locked,       // a PIN over the cabinet (locking, or changing the PIN)
};

enum class Event {
  launchedSignedIn,   // a token and a PIN record were found at the launch
  launchedSignedOut,  // they were not (and are gone now)
  signedIn,           // the code was right and the token is stored
  pinSet,             // the new PIN is stored
  pinAccepted,        // the right PIN or finger: the pause before the cabinet begins
  pinDone,            // that pause is over
  engineReady,        // the web engine can make cabinets
  cabinetAsked,       // a cabinet with the stored token
  noToken,            // a cabinet was asked for, and no token is stored
  lock,               // Ctrl+L, the menu, the desktop locking, the idle time
  changePin,
  unlocked,           // the PIN over the cabinet went away
  signedOut,          // by the operator, a forgotten PIN or the service
};

// The state `event` leads to from `now`; nothing when it means nothing there.
std::optional<Phase> next(Phase now, Event event);

// What the self-test and the tests call the screen on show.
enum class Screen { none, login, pinCreate, pinUnlock, cabinet };
Screen screenOf(Phase phase);

// A cabinet is on screen, under a PIN or not: its menu items (reload, zoom) work.
bool cabinetShown(Phase phase);
// The cabinet can be locked now, or its PIN changed.
bool lockable(Phase phase);

}  // namespace shell

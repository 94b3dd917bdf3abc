#pragma once
// What an earlier run leaves behind for a signed-in operator: the session token, the PIN record
// and the address, written before the test starts whatever reads them.
#include <optional>
#include <string>

#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"

struct SignedIn {
  // A record of the right size: enough where only its presence counts (no PIN checks it).
  static inline const std::string kAnyRecord = std::string(48, '\x07');

  std::string token = "t";
  std::optional<std::string> pin;    // a real record of this PIN (slow to make); none: kAnyRecord
  std::optional<std::string> email;  // the signed-in address; none: left as it is

  void save() const {
    store::save("token", token);
    if (pin)
      store::setPin(*pin);
    else
      store::save("pin", kAnyRecord);
    if (email) prefs::domain().set("email", *email);
  }

  // Nobody signed in: no token, no PIN, no wrong PINs counted, no fingerprint choice.
  static void forget() {
    store::remove("token");
    store::remove("pin");
    prefs::domain().remove("pinFailures");
    prefs::domain().remove("touchID");
  }
};

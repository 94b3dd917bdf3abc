#pragma once
#include <gio/gio.h>

#include <string>

#include "platform/core/GObjectPtr.h"

namespace desktop {

// The session bus, or the bus at `address` when one is given (tests run a private one).
// Null when there is none.
GObjectPtr<GDBusConnection> sessionBus(const std::string& address = {});
// The same for the bus of `type` (session or system).
GObjectPtr<GDBusConnection> messageBus(GBusType type, const std::string& address = {});

}  // namespace desktop

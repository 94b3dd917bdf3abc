#pragma once
#include <vector>

#include "platform/linux/DesktopSettings.h"

// Starts the desktop's settings programs through GIO: never a shell, and nothing at all when
// none of them is installed.
namespace desktopsettings {

// Starts the first of them that is installed. False when none is, or it would not start.
bool launchFirst(const std::vector<Program>& programs);

}  // namespace desktopsettings

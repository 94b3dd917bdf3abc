#pragma once
#include <optional>
#include <string>

#include "signin/rules/SignInNotes.h"

namespace store {
class Store;
}

// Decisions of the shell that need no window: what the launcher badge says, how wide the
// footer's rail is, which screen a launch starts on.
namespace shell {

// The sign-in notes under the names the shell has always used.
using signin::kNoteElsewhere;
using signin::kNoteForgotPin;
using signin::kNoteSessionOver;

// Nothing below 1, the count up to 99, "99+" from 100.
std::optional<std::string> badgeLabel(long long count);
// Negative widths become 0.
double railWidth(double width);
// "Quorix 1.4.2 · сборка 57"
std::string versionLabel(const std::string& version, const std::string& build);

enum class LaunchScreen { pinUnlock, login };
// With a readable UTF-8 token and a readable PIN file: the PIN unlock. Otherwise both files are
// deleted, the failure counter is reset and the sign-in follows.
LaunchScreen decideLaunch(store::Store& store);

// A click on the status icon hides the window only when the operator is looking at it: shown,
// not minimized and the active window. Otherwise (hidden, minimized, covered or behind the
// window in use) it brings the window forward.
bool statusIconClickHides(bool shown, bool minimized, bool active);

// Clears the sign-in: both files and the failure counter.
void wipeSignIn(store::Store& store);

// The application id: the bundle id, plus an encoded profile so that each profile is its own
// single instance. Always a valid D-Bus-style id.
std::string applicationId(const std::string& bundleId, const std::optional<std::string>& profile);

}  // namespace shell

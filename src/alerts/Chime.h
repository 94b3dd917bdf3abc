#pragma once
#include <functional>

// The client's alert sound, synthesized once per process and kept in memory.
namespace chime {

// Restarts the chime from its beginning (chimes never overlap) at `volume` (0…1 of its own
// level); `beep` (the system's, may be empty) when the sound cannot be made; nothing at all
// under a named profile.
void play(const std::function<void()>& beep = {}, double volume = 1.0);

// Whether the sound has been built in this process.
bool built();

}  // namespace chime

#pragma once
#include <cstdint>
#include <string>

namespace startupid {

// The X server time an X11 startup notification id carries ("…_TIME12345"), 0 when it carries
// none. The window manager lets a window take the focus only with a time of the user's action.
std::uint32_t time(const std::string& startupId);

}  // namespace startupid

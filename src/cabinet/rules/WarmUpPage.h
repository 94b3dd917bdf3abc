#pragma once
#include <string>

#include "service/Url.h"

namespace cabinet {

// The blank page a held cabinet shows while the PIN is typed: nothing of the service's, only a
// hint to the engine to open the connection to the service's origin ahead of the first
// request. Without an http(s) origin, an empty page.
std::string warmUpPage(const Url& base);

}  // namespace cabinet

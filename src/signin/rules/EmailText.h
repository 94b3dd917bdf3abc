#pragma once
#include <string>

namespace signin {

// Removes every character that starts with a White_Space scalar, wherever it stands,
// together with the combining marks that belong to it.
std::string cleanEmail(const std::string& text);
// Contains "@" and "." anywhere; nothing else is checked.
bool looksLikeEmail(const std::string& text);

}  // namespace signin

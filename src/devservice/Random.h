#pragma once
#include <string>

namespace devservice {

// Opaque identifiers: `bytes` random bytes as lowercase hex.
std::string randomHex(size_t bytes);

// A uniformly drawn decimal code of `digits` digits, leading zeros kept.
std::string randomDigits(int digits);

}  // namespace devservice

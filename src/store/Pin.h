#pragma once
#include <string>
#include <string_view>

// The PIN verifier: the file "pin" holds 16 bytes of salt and the 32-byte PBKDF2-HMAC-SHA-256
// key of the PIN (200,000 iterations). The PIN itself is never stored.
namespace store {

inline constexpr size_t kSaltLength = 16;
inline constexpr size_t kKeyLength = 32;
inline constexpr int kIterations = 200000;
inline constexpr long long kWipeAfter = 5;

// Stores a new record (fresh salt) and resets the failure counter.
void setPin(const std::string& pin);
// True when the PIN matches. A wrong PIN counts; the fifth in a row deletes the token and the
// PIN and resets the counter. A missing or malformed record is false without counting.
bool checkPin(const std::string& pin);
// The `touchID` preference; true unless it holds the boolean false.
bool useFingerprint();

// The key for a PIN and a salt, and a comparison that visits every byte.
std::string derive(std::string_view pin, std::string_view salt);
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace store

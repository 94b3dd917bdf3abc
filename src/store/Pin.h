#pragma once
#include <optional>
#include <string>
#include <string_view>

// The PIN verifier: the file "pin" holds 16 bytes of salt and the 32-byte PBKDF2-HMAC-SHA-256
// key of the PIN (200,000 iterations). The PIN itself is never stored.
//
// The failure counter is the preference `pinFailures`. A try is counted on disk (written,
// synced and renamed into place) before the PIN is compared, so stopping the client during
// the comparison, or a folder that cannot be written, never gives a free try.
namespace store {

inline constexpr size_t kSaltLength = 16;
inline constexpr size_t kKeyLength = 32;
inline constexpr int kIterations = 200000;
inline constexpr long long kWipeAfter = 5;

enum class PinCheck {
  match,      // the PIN is right; the counter is back at 0
  mismatch,   // wrong, counted; fewer than five in a row
  wiped,      // the fifth wrong PIN in a row (or a counter already at five): token and PIN deleted
  noRecord,   // no PIN file, or one that is not a PIN record: not counted
  notCounted, // the try could not be written down, so the PIN was not compared
};

class Store;

// Stores a new record (fresh salt) and resets the failure counter. False when either could not
// be written; the record is then removed again, so no PIN stays that the counter cannot guard.
bool setPin(Store& store, const std::string& pin);
// Compares a typed PIN, counting the try first. Blocks for the key derivation (about 0.1 s):
// call it off the main thread. Calls are serialised, so two tries never share a count.
PinCheck verifyPin(Store& store, const std::string& pin);
// When the counter already stands at five or more (a wipe that did not finish): wipes now and
// answers true.
bool wipeIfExhausted(Store& store);

// The same on store::current().
bool setPin(const std::string& pin);
PinCheck verifyPin(const std::string& pin);
bool wipeIfExhausted();
// verifyPin(pin) == PinCheck::match.
bool checkPin(const std::string& pin);
// The `touchID` preference; true unless it holds the boolean false.
bool useFingerprint();

// A PIN file's salt and key; nothing when the bytes are not a record.
struct PinRecord {
  std::string_view salt, key;
};
std::optional<PinRecord> parsePinRecord(std::string_view bytes);

// The key for a PIN and a salt, and a comparison that visits every byte.
std::string derive(std::string_view pin, std::string_view salt);
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace store

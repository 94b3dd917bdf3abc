#include "store/Pin.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <system_error>

#include "store/PrefKeys.h"
#include "store/Prefs.h"
#include "store/Store.h"

namespace store {

namespace {
std::mutex& checkMutex() {
  static std::mutex mutex;
  return mutex;
}

// The key of a try, derived on a thread of its own (here when no thread is to be had).
std::future<std::string> deriving(const std::string& pin, std::string salt) {
  auto work = [pin, salt = std::move(salt)] { return derive(pin, salt); };
  try {
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, work);
  }
}
}  // namespace

std::string derive(std::string_view pin, std::string_view salt) {
  std::string key(kKeyLength, '\0');
  PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                    kIterations, EVP_sha256(), static_cast<int>(key.size()),
                    reinterpret_cast<unsigned char*>(key.data()));
  return key;
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diff == 0;
}

std::optional<PinRecord> parsePinRecord(std::string_view bytes) {
  if (bytes.size() != kSaltLength + kKeyLength) return std::nullopt;
  return PinRecord{bytes.substr(0, kSaltLength), bytes.substr(kSaltLength)};
}

bool setPin(Store& store, const std::string& pin) {
  std::lock_guard lock(checkMutex());
  std::string salt(kSaltLength, '\0');
  // Without a secure salt no record is written.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) return false;
  if (!store.save("pin", salt + derive(pin, salt))) return false;
  if (!store.prefs().set(prefs::keys::kPinFailures, 0)) {
    store.remove("pin");
    return false;
  }
  return true;
}

bool wipeIfExhausted(Store& store) {
  if (store.prefs().integer(prefs::keys::kPinFailures) < kWipeAfter) return false;
  store.wipe();
  return true;
}

PinCheck verifyPin(Store& store, const std::string& pin) {
  std::lock_guard lock(checkMutex());
  auto& d = store.prefs();
  long long failures = std::max(0LL, d.integer(prefs::keys::kPinFailures));
  if (failures >= kWipeAfter) {
    store.wipe();
    return PinCheck::wiped;
  }
  auto bytes = store.read("pin");
  auto record = bytes ? parsePinRecord(*bytes) : std::nullopt;
  if (!record) return PinCheck::noRecord;
  // Counted as wrong until it proves right. The key is derived while the count goes to disk;
  // it is compared only once the count is there.
  auto key = deriving(pin, std::string(record->salt));
  if (!d.set(prefs::keys::kPinFailures, failures + 1) || d.integer(prefs::keys::kPinFailures) != failures + 1)
    return PinCheck::notCounted;
  if (constantTimeEqual(key.get(), record->key)) {
    d.set(prefs::keys::kPinFailures, 0);  // if this fails the try stays counted: the safe side
    return PinCheck::match;
  }
  if (failures + 1 >= kWipeAfter) {
    store.wipe();  // a file that stays keeps the counter at five, so the next try wipes again
    return PinCheck::wiped;
  }
  return PinCheck::mismatch;
}

bool setPin(const std::string& pin) { return setPin(current(), pin); }
PinCheck verifyPin(const std::string& pin) { return verifyPin(current(), pin); }
bool wipeIfExhausted() { return wipeIfExhausted(current()); }
bool checkPin(const std::string& pin) { return verifyPin(pin) == PinCheck::match; }

bool useFingerprint() {
  auto value = prefs::domain().object(prefs::keys::kFingerprint);
  return !(value && value->is_boolean()) || value->get<bool>();
}

}  // namespace store

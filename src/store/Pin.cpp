#include "store/Pin.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "store/Prefs.h"
#include "store/Store.h"
#include "store/PrefKeys.h"

namespace store {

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

void setPin(const std::string& pin) {
  std::string salt(kSaltLength, '\0');
  // Without a secure salt no record is written; the next check then fails without counting.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) return;
  save("pin", salt + derive(pin, salt));
  prefs::domain().set(prefs::keys::kPinFailures, 0);
}

bool checkPin(const std::string& pin) {
  auto record = read("pin");
  if (!record || record->size() != kSaltLength + kKeyLength) return false;
  std::string_view view(*record);
  if (constantTimeEqual(derive(pin, view.substr(0, kSaltLength)), view.substr(kSaltLength))) {
    prefs::domain().set(prefs::keys::kPinFailures, 0);
    return true;
  }
  auto& d = prefs::domain();
  d.set(prefs::keys::kPinFailures, d.integer(prefs::keys::kPinFailures) + 1);
  if (d.integer(prefs::keys::kPinFailures) >= kWipeAfter) {
    remove("token");
    remove("pin");
    d.set(prefs::keys::kPinFailures, 0);
  }
  return false;
}

bool useFingerprint() {
  auto value = prefs::domain().object(prefs::keys::kFingerprint);
  return !(value && value->is_boolean()) || value->get<bool>();
}

}  // namespace store

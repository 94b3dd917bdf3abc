#include "devservice/Random.h"

#include <openssl/rand.h>

#include <cstdint>
#include <random>
#include <vector>

namespace devservice {

namespace {

void fill(unsigned char* out, size_t n) {
  if (RAND_bytes(out, static_cast<int>(n)) == 1) return;
  // OpenSSL without entropy is next to impossible here; the kernel's source still serves.
  std::random_device device;
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(device());
}

uint32_t random32() {
  unsigned char b[4];
  fill(b, sizeof b);
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

}  // namespace

std::string randomHex(size_t bytes) {
  static const char digits[] = "0123456789abcdef";
  std::vector<unsigned char> raw(bytes);
  fill(raw.data(), raw.size());
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char c : raw) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string randomDigits(int digits) {
  std::string out;
  for (int i = 0; i < digits; ++i) {
    // Rejection keeps every digit equally likely.
    uint32_t v;
    do v = random32();
    while (v >= 4294967290u);
    out += char('0' + v % 10);
  }
  return out;
}

}  // namespace devservice

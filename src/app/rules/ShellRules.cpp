#include "app/rules/ShellRules.h"

#include <glib/gi18n.h>
#include <openssl/sha.h>

#include "platform/core/Translation.h"
#include "store/Pin.h"
#include "store/Store.h"

namespace shell {

std::optional<std::string> badgeLabel(long long count) {
  if (count < 1) return std::nullopt;
  if (count >= 100) return "99+";
  return std::to_string(count);
}

double railWidth(double width) { return width < 0 ? 0 : width; }

std::string versionLabel(const std::string& version, const std::string& build) {
  return i18n::fill(_("Quorix {} · сборка {}"), {version, build});
}

void wipeSignIn(store::Store& store) { store.wipe(); }

LaunchScreen decideLaunch(store::Store& store) {
  // A counter left at five is a wipe that did not finish.
  if (store::wipeIfExhausted(store)) return LaunchScreen::login;
  // The sign-in never stores an empty token, so an empty file is damage, not a session.
  auto stored = store.readToken();
  bool token = stored && !stored->empty();
  bool pin = token && store.read("pin").has_value();
  if (token && pin) return LaunchScreen::pinUnlock;
  wipeSignIn(store);
  return LaunchScreen::login;
}

namespace {
std::string hexOf(const unsigned char* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}
}  // namespace

std::string applicationId(const std::string& bundleId, const std::optional<std::string>& profile) {
  if (!profile) return bundleId;
  // Hex keeps every byte of the profile apart and always yields a valid id element.
  const auto* bytes = reinterpret_cast<const unsigned char*>(profile->data());
  std::string element = "P" + hexOf(bytes, profile->size());
  if (bundleId.size() + 1 + element.size() > 255) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(bytes, profile->size(), digest);
    element = "H" + hexOf(digest, sizeof digest);
  }
  return bundleId + "." + element;
}

bool statusIconClickHides(bool shown, bool minimized, bool active) { return shown && !minimized && active; }

}  // namespace shell

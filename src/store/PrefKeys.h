#pragma once

// The keys of the preferences domain. They are the names in the operator's preference file
// and what `quorix-defaults` and test scripts write, so they never change.
namespace prefs::keys {

inline constexpr const char* kServer = "server";            // text: the service's base URL
inline constexpr const char* kEmail = "email";              // text: the signed-in address
inline constexpr const char* kPinFailures = "pinFailures";  // integer: wrong PINs in a row
inline constexpr const char* kFingerprint = "touchID";      // boolean: unlock by fingerprint
inline constexpr const char* kZoom = "zoom";                // real: the cabinet's page zoom
inline constexpr const char* kSkipVersion = "skipVersion";  // text: the update put off by «Позже»
inline constexpr const char* kLaunchAsked = "launchAsked";  // boolean: launch at login was offered
inline constexpr const char* kDebugDir = "debugDir";        // text: the self-test directory
inline constexpr const char* kLockAfterIdle = "lockAfterIdle";  // integer: minutes left alone before the PIN (0: never)

}  // namespace prefs::keys

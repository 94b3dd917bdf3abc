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

// Set in «Настройки»; absent means the behaviour the client has without them.
inline constexpr const char* kChime = "chime";                // boolean: the new-message chime
inline constexpr const char* kChimeVolume = "chimeVolume";    // real 0…1: the chime's level
inline constexpr const char* kPopup = "popup";                // boolean: the floating popup
inline constexpr const char* kNotifications = "notifications";  // boolean: system notifications
inline constexpr const char* kMessageText = "messageText";    // boolean: message texts shown in alerts
inline constexpr const char* kQuietFrom = "quietFrom";        // integer 0…23: weekdays' quiet hours start
inline constexpr const char* kQuietTo = "quietTo";            // integer 0…23: …and end
inline constexpr const char* kLockWithDesktop = "lockWithDesktop";  // boolean: the PIN when the screen locks
inline constexpr const char* kLockBeforeSleep = "lockBeforeSleep";  // boolean: the PIN before the machine sleeps
inline constexpr const char* kDownloadsFolder = "downloadsFolder";  // text: an absolute folder for downloads
inline constexpr const char* kSpellLanguages = "spellLanguages";    // text: comma-separated, as "ru,en"

}  // namespace prefs::keys

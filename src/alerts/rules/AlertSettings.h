#pragma once
#include <nlohmann/json.hpp>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/DoNotDisturb.h"

namespace alerts {

// Hours of the day [from, to) on weekdays, Monday to Friday; `to` before `from` runs past
// midnight into the next morning (the morning of a Saturday included, that of a Monday not).
struct QuietHours {
  int from = 0, to = 0;
  bool operator==(const QuietHours&) const = default;
};

// What the operator chose for alerts. Each field's default is the client's behaviour when
// nothing is stored.
struct AlertSettings {
  bool chime = true;
  double chimeVolume = 1.0;  // 0…1 of the chime's own level
  bool popup = true;
  bool notifications = true;
  bool messageText = true;  // off: notifications and the popup do not show what was written
  std::optional<QuietHours> quietHours;
  bool operator==(const AlertSettings&) const = default;
};

// A stored value by key, or nothing.
using StoredValue = std::function<std::optional<nlohmann::json>(const std::string& key)>;

// The settings from stored values. A value of another type or out of range counts as absent,
// and `foreign` hears its key (to say so on standard error).
AlertSettings readAlertSettings(const StoredValue& stored, const std::function<void(const std::string&)>& foreign);

// Whether `local` (a local time) falls in the quiet hours.
bool inQuietHours(const QuietHours& hours, const std::tm& local);

// What one alert does: the chime and the popup are held under the desktop's do-not-disturb
// and in the quiet hours; the notification and the launcher count go on.
struct AlertPlan {
  bool chime = false;
  bool popup = false;  // false with `held`: the popup waits for the quiet to end
  bool held = false;
  bool notification = false;
  bool operator==(const AlertPlan&) const = default;
};
AlertPlan planAlert(const AlertSettings& settings, const QuietSignals& desktop, const std::tm& local);

// The text a notification or the popup shows for a message: the text itself, or, when the
// operator keeps texts off the screen, a line naming only the sender.
std::string shownText(const AlertSettings& settings, const std::string& visitor, const std::string& text);

}  // namespace alerts

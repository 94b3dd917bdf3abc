/*
 * Turns stored preferences into alert settings and decides what an arriving alert may do.
 * readAlertSettings() takes each value through Reader, which checks kind and range, and keeps the
 * default where nothing usable is stored. planAlert() weighs those settings against the desktop's
 * quiet signals and the local time, and shownText() picks the wording. Nothing is remembered
 * between calls.
 */
#include "alerts/rules/AlertSettings.h"

#include <glib/gi18n.h>

#include "alerts/rules/AlertRules.h"
#include "store/PrefKeys.h"

namespace alerts {

namespace {

// One stored value of the expected kind: nothing when absent, the key told when foreign.
class Reader {
 public:
  // Keeps references to both functions, so they must outlive the reader.
  Reader(const StoredValue& stored, const std::function<void(const std::string&)>& foreign)
      : stored_(stored), foreign_(foreign) {}

  std::optional<bool> boolean(const char* key) const {
    auto value = get(key);
    if (!value) return std::nullopt;
    // No conversion: a stored 1 or "true" is reported as foreign.
    if (value->is_boolean()) return value->get<bool>();
    return reject(key);
  }
  std::optional<long long> integer(const char* key, long long low, long long high) const {
    auto value = get(key);
    if (!value) return std::nullopt;
    if (value->is_number_integer()) {
      const auto n = value->get<long long>();
      // Both ends are included. A value out of range falls through to reject() like one of the
      // wrong kind: 24 for an hour of 0 to 23 is reported, not clamped.
      if (n >= low && n <= high) return n;
    }
    reject(key);
    return std::nullopt;
  }
  std::optional<double> real(const char* key, double low, double high) const {
    auto value = get(key);
    if (!value) return std::nullopt;
    // Whole numbers pass as well, so a stored 1 reads as 1.0.
    if (value->is_number()) {
      const auto x = value->get<double>();
      if (x >= low && x <= high) return x;  // NaN fails both
    }
    reject(key);
    return std::nullopt;
  }

 private:
  std::optional<nlohmann::json> get(const char* key) const {
    auto value = stored_ ? stored_(key) : std::nullopt;
    // A stored null counts as absent and is not reported.
    if (value && value->is_null()) return std::nullopt;
    return value;
  }
  // Returning nullopt_t lets a caller of any optional type return the call directly.
  std::nullopt_t reject(const char* key) const {
    if (foreign_) foreign_(key);
    return std::nullopt;
  }

  const StoredValue& stored_;
  const std::function<void(const std::string&)>& foreign_;
};

// tm_wday counts from Sunday as 0, so this is Monday to Friday.
bool weekday(int wday) { return wday >= 1 && wday <= 5; }

}  // namespace

AlertSettings readAlertSettings(const StoredValue& stored, const std::function<void(const std::string&)>& foreign) {
  namespace keys = prefs::keys;
  const Reader read(stored, foreign);
  AlertSettings settings;
  settings.chime = read.boolean(keys::kChime).value_or(settings.chime);
  settings.chimeVolume = read.real(keys::kChimeVolume, 0.0, 1.0).value_or(settings.chimeVolume);
  settings.popup = read.boolean(keys::kPopup).value_or(settings.popup);
  settings.notifications = read.boolean(keys::kNotifications).value_or(settings.notifications);
  settings.messageText = read.boolean(keys::kMessageText).value_or(settings.messageText);
  const auto from = read.integer(keys::kQuietFrom, 0, 23);
  const auto to = read.integer(keys::kQuietTo, 0, 23);
  // Both ends or none; equal ends would be no hours at all.
  if (from && to && *from != *to) settings.quietHours = QuietHours{int(*from), int(*to)};
  return settings;
}

// The end hour is outside: 9 to 18 is quiet at 17:59 and not at 18:00. With 22 to 8, Friday 23:00
// and Saturday 07:00 are quiet, Monday 07:00 is not, as its evening was Sunday's.
bool inQuietHours(const QuietHours& hours, const std::tm& local) {
  const int hour = local.tm_hour;
  if (hours.from < hours.to) return weekday(local.tm_wday) && hour >= hours.from && hour < hours.to;
  // Past midnight: the evening part on a weekday, the morning part after a weekday's evening.
  if (hour >= hours.from) return weekday(local.tm_wday);
  // Adding 6 modulo 7 gives yesterday without going negative: Sunday 0 becomes Saturday 6.
  return hour < hours.to && weekday((local.tm_wday + 6) % 7);
}

AlertPlan planAlert(const AlertSettings& settings, const QuietSignals& desktop, const std::tm& local) {
  const bool quiet = held(desktop) || (settings.quietHours && inQuietHours(*settings.quietHours, local));
  AlertPlan plan;
  plan.chime = settings.chime && !quiet;
  plan.popup = settings.popup && !quiet;
  // A popup is either shown or held, and neither when the operator has switched popups off.
  plan.held = settings.popup && quiet;
  // Quiet does not touch notifications; only the setting decides.
  plan.notification = settings.notifications;
  return plan;
}

std::string shownText(const AlertSettings& settings, const std::string& visitor, const std::string& text) {
  if (settings.messageText) return text;
  std::string line = _("Новое сообщение от %s");
  // Replaced by search rather than as a printf format, so a percent sign in the name stays literal
  // and a translation without %s is returned unchanged.
  if (auto at = line.find("%s"); at != std::string::npos) line.replace(at, 2, visitor);
  return line;
}

}  // namespace alerts

/*
 * Reads and writes the operator's settings through a pair of functions, so the same rules work
 * over the preferences domain or another store. Getters read the store at each call and keep no
 * copy; what is absent or of the wrong kind falls back to a default. Setters bring the value into
 * range and pass through store(), which records whether the write succeeded and then tells the
 * observers.
 */
#include "settings/SettingsModel.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>
#include <set>

#include "cabinet/rules/DownloadFolder.h"
#include "cabinet/rules/SpellChecking.h"
#include "cabinet/rules/Zoom.h"
#include "store/PrefKeys.h"
#include "store/Prefs.h"

namespace {

namespace keys = prefs::keys;

// A broken value is said once per key and run, not at every look.
void sayForeign(const std::string& key) {
  static std::mutex mutex;
  static std::set<std::string> said;
  // Getters are const and may be called repeatedly; insert() reports true only the first time a
  // key is added, which limits the message to one.
  std::lock_guard lock(mutex);
  if (said.insert(key).second)
    std::cerr << "quorix: the preference \"" << key << "\" holds a value of another kind; it counts as not set\n";
}

}  // namespace

SettingsModel::Storage SettingsModel::storageOf(PrefsDomain& domain) {
  // Both functions hold the domain by reference, so it must outlive the Storage and the model
  // built on it.
  return {[&domain](const std::string& key) { return domain.object(key); },
          [&domain](const std::string& key, const nlohmann::json& value) {
            if (value.is_boolean()) return domain.set(key, value.get<bool>());
            // Must come before is_number(), which holds for integers too: 15 would otherwise be
            // written as the double 15.0.
            if (value.is_number_integer()) return domain.set(key, value.get<long long>());
            if (value.is_number()) return domain.set(key, value.get<double>());
            if (value.is_string()) return domain.set(key, value.get<std::string>());
            // Null ends up here, which is how setters clear a setting: the key is removed and the
            // default applies again.
            return domain.remove(key);
          }};
}

std::vector<std::string> SettingsModel::installedDictionaries(const std::vector<std::filesystem::path>& folders) {
  std::set<std::string> codes;
  for (const auto& folder : folders) {
    std::error_code error;
    // Given the error code, a folder that is missing or cannot be opened yields an empty range
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const auto name = entry.path().filename().string();
      if (entry.path().extension() != ".dic" || name.size() < 5) continue;
      // A word list needs its affix file beside it.
      auto affix = entry.path();
      affix.replace_extension(".aff");
      // "ru_RU.dic" beside "ru_RU.aff" gives "ru_RU"; the set sorts the codes and drops one found
      // in two folders.
      if (std::filesystem::exists(affix, error)) codes.insert(entry.path().stem().string());
    }
  }
  return {codes.begin(), codes.end()};
}

const std::vector<int>& SettingsModel::idleSteps() {
  // Must stay ascending and non-empty: lockAfterIdle() takes the first step that is large enough,
  // and the last one as its ceiling.
  static const std::vector<int> steps{0, 5, 15, 30, 60};
  return steps;
}

SettingsModel::SettingsModel(Storage storage) : storage_(std::move(storage)) {}

void SettingsModel::store(const char* key, const nlohmann::json& value) {
  const bool stored = storage_.set && storage_.set(key, value);
  // Set before the signal, so an observer that asks saveFailed() sees this write's outcome. The
  // signal goes out after a failure too.
  saveFailed_ = !stored;
  changed.emit();
}

std::optional<nlohmann::json> SettingsModel::valueOf(const char* key, bool (nlohmann::json::*kind)() const noexcept) const {
  auto value = storage_.get ? storage_.get(key) : std::nullopt;
  if (!value || value->is_null()) return std::nullopt;
  // `kind` is one of json's own tests, such as is_boolean, called on the value through a member
  // pointer.
  if (((*value).*kind)()) return value;
  sayForeign(key);
  return std::nullopt;
}

std::optional<bool> SettingsModel::flag(const char* key) const {
  auto value = valueOf(key, &nlohmann::json::is_boolean);
  return value ? std::optional<bool>(value->get<bool>()) : std::nullopt;
}

alerts::AlertSettings SettingsModel::alerts() const { return alerts::readAlertSettings(storage_.get, sayForeign); }
void SettingsModel::setChime(bool on) { store(keys::kChime, on); }
void SettingsModel::setChimeVolume(double volume) {
  // Clamping would let NaN through, so a volume that is not finite becomes 1.0; 1.7 also gives
  // 1.0, and -0.2 gives 0.0.
  store(keys::kChimeVolume, std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0);
}
void SettingsModel::setPopup(bool on) { store(keys::kPopup, on); }
void SettingsModel::setNotifications(bool on) { store(keys::kNotifications, on); }
void SettingsModel::setMessageText(bool shown) { store(keys::kMessageText, shown); }
// Turning quiet hours off removes the end alone and leaves the stored start. Setting them signals
// twice when both writes succeed, so an observer may first see the new end with the old start.
void SettingsModel::setQuietHours(std::optional<alerts::QuietHours> hours) {
  // The end first: the schedule holds only once both are stored.
  if (!hours) return store(keys::kQuietTo, nullptr);
  store(keys::kQuietTo, std::clamp(hours->to, 0, 23));
  // Skipped when the end was not stored: a successful second write would reset saveFailed_ and
  // hide the first failure.
  if (!saveFailed_) store(keys::kQuietFrom, std::clamp(hours->from, 0, 23));
}

int SettingsModel::lockAfterIdle() const {
  auto value = valueOf(keys::kLockAfterIdle, &nlohmann::json::is_number_integer);
  // Kept as long long so that a huge stored number is not cut down to int before the comparison. A
  // stored 7 shows as 15, 200 as 60, and -3 as 0.
  const long long minutes = value ? value->get<long long>() : 0;
  if (minutes <= 0) return 0;
  for (int step : idleSteps())
    if (step >= minutes) return step;
  return idleSteps().back();
}
// Stored without rounding to a step: 20 is written as 20 and reads back as 30.
void SettingsModel::setLockAfterIdle(int minutes) { store(keys::kLockAfterIdle, std::max(0, minutes)); }
// An absent value and one of another kind both count as on.
bool SettingsModel::lockWithDesktop() const { return flag(keys::kLockWithDesktop).value_or(true); }
void SettingsModel::setLockWithDesktop(bool on) { store(keys::kLockWithDesktop, on); }
bool SettingsModel::lockBeforeSleep() const { return flag(keys::kLockBeforeSleep).value_or(true); }
void SettingsModel::setLockBeforeSleep(bool on) { store(keys::kLockBeforeSleep, on); }

bool SettingsModel::fingerprint() const { return flag(keys::kFingerprint).value_or(true); }
void SettingsModel::setFingerprint(bool on) { store(keys::kFingerprint, on); }

double SettingsModel::zoom() const {
  auto value = valueOf(keys::kZoom, &nlohmann::json::is_number);
  // Clamped on reading as well as on writing, since the stored number may not have come from
  // setZoom().
  return value ? cabinet::clampZoom(value->get<double>()) : 1.0;
}
void SettingsModel::setZoom(double zoom) { store(keys::kZoom, cabinet::clampZoom(zoom)); }

std::vector<std::string> SettingsModel::spellLanguages() const {
  bool broken = false;
  auto languages = cabinet::spellingLanguages(storage_.get ? storage_.get(keys::kSpellLanguages) : std::nullopt, broken);
  if (broken) sayForeign(keys::kSpellLanguages);
  return languages;
}
void SettingsModel::setSpellLanguages(const std::vector<std::string>& languages) {
  std::string list;
  for (const auto& code : languages) {
    // The comma separates the stored codes, so a code containing one would read back as two.
    // "ru_RU", "", "en_US" is stored as "ru_RU,en_US".
    if (code.empty() || code.find(',') != std::string::npos) continue;
    if (!list.empty()) list += ',';
    list += code;
  }
  // An empty selection is stored as an empty text, which leaves the key present instead of
  // removing it.
  store(keys::kSpellLanguages, list);
}

std::optional<std::filesystem::path> SettingsModel::downloadsFolder() const {
  bool broken = false;
  auto folder = cabinet::chosenDownloadFolder(storage_.get ? storage_.get(keys::kDownloadsFolder) : std::nullopt, broken);
  if (broken) sayForeign(keys::kDownloadsFolder);
  return folder;
}
void SettingsModel::setDownloadsFolder(const std::optional<std::filesystem::path>& folder) {
  // A relative path is treated like no choice and clears the key, because its meaning would change
  // with the working directory.
  if (folder && folder->is_absolute()) return store(keys::kDownloadsFolder, folder->string());
  store(keys::kDownloadsFolder, nullptr);
}

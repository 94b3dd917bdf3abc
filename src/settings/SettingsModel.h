#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alerts/rules/AlertSettings.h"
#include "ui/rules/Observable.h"

class PrefsDomain;

// The operator's settings as the «Настройки» window shows and changes them. Each is read from
// the preferences domain and written back at once, under its own key; an absent key shows the
// client's behaviour without it, and a broken or foreign value shows as absent.
class SettingsModel : public Observable {
 public:
  // How the model reaches the stored values (the preferences domain, or a map in tests).
  struct Storage {
    std::function<std::optional<nlohmann::json>(const std::string& key)> get;
    std::function<bool(const std::string& key, const nlohmann::json& value)> set;  // true once stored
  };
  static Storage storageOf(PrefsDomain& domain);

  // The spelling dictionaries the web engine can use (hunspell's, by their codes, sorted).
  static std::vector<std::string> installedDictionaries(
      const std::vector<std::filesystem::path>& folders = {"/usr/share/hunspell"});

  // The minutes «Блокировать после простоя» offers; 0 is «Выключено».
  static const std::vector<int>& idleSteps();

  explicit SettingsModel(Storage storage);

  alerts::AlertSettings alerts() const;
  void setChime(bool on);
  void setChimeVolume(double volume);
  void setPopup(bool on);
  void setNotifications(bool on);
  void setMessageText(bool shown);
  void setQuietHours(std::optional<alerts::QuietHours> hours);

  // One of idleSteps(); a stored value between them shows as the next step up.
  int lockAfterIdle() const;
  void setLockAfterIdle(int minutes);
  bool lockWithDesktop() const;
  void setLockWithDesktop(bool on);
  bool lockBeforeSleep() const;
  void setLockBeforeSleep(bool on);
  // Unlocking by fingerprint where a reader is set up (on unless turned off).
  bool fingerprint() const;
  void setFingerprint(bool on);

  double zoom() const;
  void setZoom(double zoom);
  // The engine's language codes ("ru_RU"), in the order stored.
  std::vector<std::string> spellLanguages() const;
  void setSpellLanguages(const std::vector<std::string>& languages);
  // Nothing: the desktop's Downloads folder.
  std::optional<std::filesystem::path> downloadsFolder() const;
  void setDownloadsFolder(const std::optional<std::filesystem::path>& folder);

  // The last change could not be stored (the window says so); cleared by the next that is.
  bool saveFailed() const { return saveFailed_; }

 private:
  void store(const char* key, const nlohmann::json& value);
  // The stored value when `kind` holds for it; absent or null gives nothing, another kind is
  // said and gives nothing.
  std::optional<nlohmann::json> valueOf(const char* key, bool (nlohmann::json::*kind)() const noexcept) const;
  std::optional<bool> flag(const char* key) const;

  Storage storage_;
  bool saveFailed_ = false;
};

#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/Storage.h"

// One preferences domain: a JSON object of typed values in one file. Every read looks at
// the file first, so a value written from outside takes effect at the next call; every write
// replaces the file atomically and says whether it did. A file that is not a JSON object
// counts as empty; it is copied aside as "….json.broken" when it is read, and a line on the
// standard error says so.
class PrefsDomain {
 public:
  explicit PrefsDomain(std::filesystem::path file, files::Storage& storage = files::disk());

  const std::filesystem::path& file() const { return file_; }

  // The stored value as it is, to tell an absent key from a false or zero one.
  std::optional<nlohmann::json> object(const std::string& key);
  // Typed reads with the usual conversions; absent (or not convertible) gives the default.
  std::string string(const std::string& key);
  long long integer(const std::string& key);
  double real(const std::string& key);
  bool boolean(const std::string& key);

  // True when the file holds the value afterwards (also when it already did).
  bool set(const std::string& key, const std::string& value);
  bool set(const std::string& key, const char* value) { return set(key, std::string(value)); }
  bool set(const std::string& key, long long value);
  bool set(const std::string& key, int value) { return set(key, static_cast<long long>(value)); }
  bool set(const std::string& key, double value);
  bool set(const std::string& key, bool value);
  bool remove(const std::string& key);

 private:
  void refresh();  // with mutex_ held
  bool write(const std::string& key, std::optional<nlohmann::json> value);
  bool keepAside(const std::string& text);  // with mutex_ held

  std::filesystem::path file_;
  files::Storage& storage_;
  std::mutex mutex_;
  files::Stamp stamp_;
  bool loaded_ = false;
  nlohmann::json values_ = nlohmann::json::object();
};

namespace prefs {

// QUORIX_PROFILE when set and not empty; fixed at first use.
const std::optional<std::string>& profile();
// The domain of this profile, on store::storage(); fixed at first use.
PrefsDomain& domain();

// The rules behind the two above, for the companion command and for tests.
std::optional<std::string> profileFrom(const char* environmentValue);
std::string domainName(const std::optional<std::string>& profile);
std::filesystem::path domainFile(const std::optional<std::string>& profile);
// The values of a preferences file's text: nothing when it is not a JSON object.
std::optional<nlohmann::json> parseDomain(std::string_view text);
// The whole of `text` as a finite decimal number ("1.5", "-2", "1e3"); nothing otherwise.
std::optional<double> numberFrom(const std::string& text);

}  // namespace prefs

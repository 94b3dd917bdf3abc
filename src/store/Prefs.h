#pragma once
#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

// One preferences domain: a JSON object of typed values in one file. Every read looks at
// the file first, so a value written from outside takes effect at the next call; every write
// replaces the file atomically.
class PrefsDomain {
 public:
  explicit PrefsDomain(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }

  // The stored value as it is, to tell an absent key from a false or zero one.
  std::optional<nlohmann::json> object(const std::string& key);
  // Typed reads with the usual conversions; absent (or not convertible) gives the default.
  std::string string(const std::string& key);
  long long integer(const std::string& key);
  double real(const std::string& key);
  bool boolean(const std::string& key);

  void set(const std::string& key, const std::string& value);
  void set(const std::string& key, const char* value) { set(key, std::string(value)); }
  void set(const std::string& key, long long value);
  void set(const std::string& key, int value) { set(key, static_cast<long long>(value)); }
  void set(const std::string& key, double value);
  void set(const std::string& key, bool value);
  void remove(const std::string& key);

 private:
  struct Stamp {
    bool exists = false;
    long long mtimeNs = 0, size = 0, inode = 0, ctimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp stat() const;
  void refresh();  // with mutex_ held
  void write(const std::string& key, std::optional<nlohmann::json> value);

  std::filesystem::path file_;
  std::mutex mutex_;
  Stamp stamp_;
  bool loaded_ = false;
  nlohmann::json values_ = nlohmann::json::object();
};

namespace prefs {

// QUORIX_PROFILE when set and not empty; fixed at first use.
const std::optional<std::string>& profile();
// The domain of this profile; fixed at first use.
PrefsDomain& domain();

// The rules behind the two above, for the companion command and for tests.
std::optional<std::string> profileFrom(const char* environmentValue);
std::string domainName(const std::optional<std::string>& profile);
std::filesystem::path domainFile(const std::optional<std::string>& profile);
// The whole of `text` as a finite decimal number ("1.5", "-2", "1e3"); nothing otherwise.
std::optional<double> numberFrom(const std::string& text);

}  // namespace prefs

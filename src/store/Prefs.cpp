/*
 * Keeps typed preferences in one JSON file, with a parsed copy in memory. The typed reads get
 * their value from object(), which takes the mutex, has refresh() reparse the file if its stamp
 * moved, and returns a copy that is converted outside the lock. The setters and remove() end in
 * write(), which refreshes first, edits a copy of the values and adopts it once the file is
 * replaced. The free functions pick the file from the profile and build the domain the process
 * shares.
 */
#include "store/Prefs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BuildConfig.h"
#include "base/Files.h"
#include "store/Store.h"

using nlohmann::json;

PrefsDomain::PrefsDomain(std::filesystem::path file, files::Storage& storage)
    : file_(std::move(file)), storage_(storage) {}

void PrefsDomain::refresh() {
  files::Stamp now = storage_.stamp(file_);
  // loaded_ forces the first read, whatever the default stamp_ compares equal to.
  if (loaded_ && now == stamp_) return;
  loaded_ = true;
  // The stamp is taken before the read, so a change that lands between the two differs at the next
  // call and is read then.
  stamp_ = now;
  // Cleared first, so a deleted or damaged file leaves none of its old values behind.
  values_ = json::object();
  if (!now.exists) return;
  auto text = storage_.read(file_);
  if (!text) return;
  if (auto parsed = prefs::parseDomain(*text))
    values_ = std::move(*parsed);
  else
    keepAside(*text);
}

bool PrefsDomain::keepAside(const std::string& text) {
  std::filesystem::path aside = file_;
  aside += ".broken";
  // Read again at every change of the file, so the same damage is copied and said once.
  if (storage_.read(aside) == text) return true;
  // There is one aside file per domain, so different damage later replaces the earlier copy.
  bool kept = storage_.writeAtomic(aside, text, 0600);
  // Names and sizes only: the file may hold the operator's address.
  if (kept)
    std::fprintf(stderr, "quorix: the preferences file %s is damaged (%zu bytes); kept as %s, read as empty\n",
                 file_.c_str(), text.size(), aside.c_str());
  else
    std::fprintf(stderr, "quorix: the preferences file %s is damaged (%zu bytes) and could not be kept aside\n",
                 file_.c_str(), text.size());
  return kept;
}

std::optional<json> PrefsDomain::object(const std::string& key) {
  std::lock_guard lock(mutex_);
  refresh();
  auto it = values_.find(key);
  // A null in the file counts as absent, so the typed reads give their defaults for it.
  if (it == values_.end() || it->is_null()) return std::nullopt;
  return *it;
}

std::string PrefsDomain::string(const std::string& key) {
  auto v = object(key);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<long long>());
  // A float keeps its JSON form, as "1.5"; a boolean, array or object falls through to the empty
  // text.
  if (v->is_number_float()) return v->dump();
  return {};
}

long long PrefsDomain::integer(const std::string& key) {
  auto v = object(key);
  if (!v) return 0;
  if (v->is_number_integer()) return v->get<long long>();
  if (v->is_number_unsigned()) return static_cast<long long>(v->get<unsigned long long>());
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  std::optional<double> d;
  if (v->is_number_float()) d = v->get<double>();
  if (v->is_string()) d = prefs::numberFrom(v->get<std::string>());
  // The bound lies just below 2^63 (about 9.22e18), because casting a double outside the range of
  // long long is undefined. What passes is cut toward zero: 2.9 and "2.9" give 2, "1e3" gives
  // 1000.
  if (!d || !std::isfinite(*d) || std::fabs(*d) > 9.2e18) return 0;
  return static_cast<long long>(*d);
}

double PrefsDomain::real(const std::string& key) {
  auto v = object(key);
  if (!v) return 0;
  if (v->is_number()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) return prefs::numberFrom(v->get<std::string>()).value_or(0);
  return 0;
}

bool PrefsDomain::boolean(const std::string& key) {
  auto v = object(key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    auto s = v->get<std::string>();
    if (s == "YES" || s == "yes" || s == "true" || s == "TRUE") return true;
    // Other text counts by its number: "1" and "0.5" are true, "0" is false, and "on" is false
    // because it is no number.
    return prefs::numberFrom(s).value_or(0) != 0;
  }
  return false;
}

bool PrefsDomain::set(const std::string& key, const std::string& value) { return write(key, json(value)); }
bool PrefsDomain::set(const std::string& key, long long value) { return write(key, json(value)); }
bool PrefsDomain::set(const std::string& key, double value) {
  if (!std::isfinite(value)) return false;  // JSON has no such number
  return write(key, json(value));
}
bool PrefsDomain::set(const std::string& key, bool value) { return write(key, json(value)); }
bool PrefsDomain::remove(const std::string& key) { return write(key, std::nullopt); }

bool PrefsDomain::write(const std::string& key, std::optional<json> value) {
  std::lock_guard lock(mutex_);
  refresh();
  // The type is compared below because JSON equality holds between 1 and 1.0: setting 1.0 over a
  // stored 1 must still write. Removing an absent key succeeds without a write.
  auto current = values_.find(key);
  bool present = current != values_.end();
  // Nothing to write when the value is already there, with its type.
  if (value ? present && *current == *value && current->type() == value->type() : !present) return true;
  // A file that exists but is not a JSON object is kept aside rather than overwritten.
  if (stamp_.exists) {
    // refresh() turns damaged text into an empty object, so values_ cannot show the damage; the
    // text itself is parsed again.
    auto text = storage_.read(file_);
    if (!text) return false;  // cannot be read, so it cannot be kept: leave it alone
    if (!prefs::parseDomain(*text) && !keepAside(*text)) return false;
  }
  // Edited as a copy, so a failure further down leaves values_ as it was.
  json next = values_;
  if (value)
    next[key] = std::move(*value);
  else
    next.erase(key);
  if (!storage_.makeDirs(file_.parent_path(), 0700)) return false;
  std::string text;
  try {
    // By default dump() throws on text that is not UTF-8; with `replace` it writes U+FFFD for the
    // bad bytes.
    text = next.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  } catch (...) {
    return false;
  }
  if (!storage_.writeAtomic(file_, text, 0600)) return false;
  values_ = std::move(next);
  // Taking the new stamp spares the next refresh() from reading back this very write.
  stamp_ = storage_.stamp(file_);
  return true;
}

namespace prefs {

std::optional<json> parseDomain(std::string_view text) {
  json parsed = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // A syntax error gives a discarded value, which is no object either, so this one test turns away
  // both broken text and valid JSON such as [1].
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

std::optional<double> numberFrom(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  // The end must be reached, so "1.5x" fails; "1e999" overflows to infinity and fails too.
  if (end != text.c_str() + text.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<std::string> profileFrom(const char* value) {
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string domainName(const std::optional<std::string>& profile) {
  std::string name = buildconfig::kBundleId;
  if (profile) name += "." + *profile;
  return name;
}

std::filesystem::path domainFile(const std::optional<std::string>& profile) {
  return files::configHome() / "quorix" / (files::namePart(domainName(profile)) + ".json");
}

// Both are never destroyed: a worker still storing a PIN try while the process exits must
// find them intact.
const std::optional<std::string>& profile() {
  static const auto* value = new std::optional<std::string>(profileFrom(std::getenv("QUORIX_PROFILE")));
  return *value;
}

PrefsDomain& domain() {
  // store::storage() forwards each call, so a later useStorage() reaches this domain as well.
  static auto* domain = new PrefsDomain(domainFile(profile()), store::storage());
  return *domain;
}

}  // namespace prefs

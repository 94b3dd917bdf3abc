/*
 * Saves, reads and deletes small named files in the profile's data folder. save(), remove() and
 * read() build their paths through dir(), which asks for the folder to be created and sweeps stale
 * temporaries once per process. wipe() combines two removals with a reset of the failure counter,
 * which lives in the preferences and not in this folder.
 */
#include "store/Store.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "base/Files.h"
#include "store/PrefKeys.h"
#include "store/Prefs.h"

namespace store {

namespace {
std::filesystem::path folder() { return files::dataHome() / dirName(prefs::profile()); }
}  // namespace

std::string dirName(const std::optional<std::string>& profile) {
  return profile ? "Quorix-" + files::namePart(*profile) : "Quorix";
}

std::filesystem::path dir() {
  auto path = folder();
  files::makeDirs(path, 0700);
  static std::once_flag swept;
  std::call_once(swept, [] { removeStaleTemporaries(); });
  return path;
}

void removeStaleTemporaries() {
  // Uses folder(), not dir(): dir() runs this function inside its call_once, and entering the same
  // flag again would deadlock.
  files::removeStaleTemporariesIn(folder());
  files::removeStaleTemporaries(prefs::domain().file());
}

bool save(const std::string& name, std::string_view bytes) {
  return files::writeAtomic(dir() / files::namePart(name), bytes, 0600);
}

bool remove(const std::string& name) {
  auto path = dir() / files::namePart(name);
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  // A read-only disk refuses even a name that is not there.
  return ::access(path.c_str(), F_OK) != 0 && errno == ENOENT;
}

std::optional<std::string> read(const std::string& name) {
  return files::read(dir() / files::namePart(name));
}

std::optional<std::string> readToken() {
  auto bytes = read("token");
  if (!bytes || !files::isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

bool wipe() {
  // Both removals are tried before either result is tested, so a token that stays does not spare
  // the PIN record.
  bool token = remove("token");
  bool pin = remove("pin");
  if (!token || !pin) return false;
  // With both files gone it counts nothing; a counter never written needs no write.
  if (prefs::domain().object(prefs::keys::kPinFailures)) prefs::domain().set(prefs::keys::kPinFailures, 0);
  return true;
}

}  // namespace store

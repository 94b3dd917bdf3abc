/*
 * Reads, writes and deletes small named files in one folder, and resets the PIN failure counter
 * when the token and PIN are wiped. Named access goes through file() and so through dir(), which
 * makes the folder and sweeps leftovers once per Store. The shared Store and the shared
 * preferences both sit on one Switch, so the storage under them can be exchanged while they live
 * on.
 */
#include "store/Store.h"

#include <atomic>

#include "base/Files.h"
#include "base/Storage.h"
#include "store/PrefKeys.h"
#include "store/Prefs.h"

namespace store {

// Both references are kept, not owned: the storage and the preferences must outlive the Store.
Store::Store(std::filesystem::path folder, files::Storage& storage, PrefsDomain& prefs)
    : folder_(std::move(folder)), storage_(storage), prefs_(prefs) {}

std::filesystem::path Store::dir() {
  storage_.makeDirs(folder_, 0700);
  // Threads that arrive during the first sweep wait here until it is over, so none gets the path
  // of a file before that.
  std::call_once(swept_, [this] { removeStaleTemporaries(); });
  return folder_;
}

std::filesystem::path Store::file(const std::string& name) { return dir() / files::namePart(name); }

// Uses folder_ rather than dir(): it runs inside dir()'s call_once, and entering the same flag
// again would deadlock.
void Store::removeStaleTemporaries() {
  files::removeStaleTemporariesIn(storage_, folder_);
  files::removeStaleTemporaries(storage_, prefs_.file());
}

bool Store::save(const std::string& name, std::string_view bytes) {
  return storage_.writeAtomic(file(name), bytes, 0600);
}

bool Store::remove(const std::string& name) { return storage_.remove(file(name)); }

std::optional<std::string> Store::read(const std::string& name) { return storage_.read(file(name)); }

std::optional<std::string> Store::readToken() {
  auto bytes = read("token");
  if (!bytes || !files::isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

bool Store::wipe() {
  // Both removals run before either result is tested, so a token that stays does not keep the PIN
  // record from being deleted.
  bool token = remove("token");
  bool pin = remove("pin");
  if (!token || !pin) return false;
  // With both files gone it counts nothing; a counter never written needs no write.
  if (prefs_.object(prefs::keys::kPinFailures)) prefs_.set(prefs::keys::kPinFailures, 0);
  return true;
}

namespace {

// Hands every call to the storage in use at the time of the call.
class Switch final : public files::Storage {
 public:
  // Null becomes the disk, so target_ is never null and target() needs no check. The swap does not
  // wait for calls under way: the storage taken out must live until they return.
  void use(files::Storage* storage) { target_ = storage ? storage : &files::disk(); }

  std::optional<std::string> read(const std::filesystem::path& path) override { return target().read(path); }
  bool writeAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) override {
    return target().writeAtomic(path, bytes, mode);
  }
  bool remove(const std::filesystem::path& path) override { return target().remove(path); }
  std::vector<std::string> list(const std::filesystem::path& folder) override { return target().list(folder); }
  bool makeDirs(const std::filesystem::path& folder, unsigned mode) override {
    return target().makeDirs(folder, mode);
  }
  files::Stamp stamp(const std::filesystem::path& path) override { return target().stamp(path); }

 private:
  files::Storage& target() { return *target_.load(); }
  std::atomic<files::Storage*> target_{&files::disk()};
};

Switch& storageSwitch() {
  static Switch* const value = new Switch;  // never destroyed, like the domain it serves
  return *value;
}

}  // namespace

// Gives out the Switch, not its present target, so references kept by a Store or a domain follow
// later swaps.
files::Storage& storage() { return storageSwitch(); }
void useStorage(files::Storage* storage) { storageSwitch().use(storage); }

std::string dirName(const std::optional<std::string>& profile) {
  return profile ? "Quorix-" + files::namePart(*profile) : "Quorix";
}

// Never destroyed: a worker still storing a PIN try while the process exits must find it.
Store& current() {
  // Building this builds prefs::domain() first; that must not call current() in turn, or this
  // static's initialisation would re-enter itself.
  static auto* value = new Store(files::dataHome() / dirName(prefs::profile()), storage(), prefs::domain());
  return *value;
}

std::filesystem::path dir() { return current().dir(); }
bool save(const std::string& name, std::string_view bytes) { return current().save(name, bytes); }
bool remove(const std::string& name) { return current().remove(name); }
std::optional<std::string> read(const std::string& name) { return current().read(name); }
std::optional<std::string> readToken() { return current().readToken(); }
bool wipe() { return current().wipe(); }
// Sweeps at once, without making the folder or setting swept_, so the first dir() still sweeps
// again.
void removeStaleTemporaries() { current().removeStaleTemporaries(); }

}  // namespace store

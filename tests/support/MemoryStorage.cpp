/*
 * Models a disk as one map of files and one set of folders, both keyed by normalized path, so
 * "a/b/" and "a/b" reach the same entry. Reads look only at these maps, while writes, removals and
 * folder making first ask failureAt which failure covers the parent folder. A single mutex guards
 * all of it, so calls may come from several threads.
 */
#include "support/MemoryStorage.h"

#include <unistd.h>

#include <algorithm>

#include "base/Files.h"

namespace fs = std::filesystem;

namespace {
fs::path normal(const fs::path& path) {
  fs::path out = path.lexically_normal();
  if (out.has_filename() || out == "/") return out;
  return out.parent_path();  // "a/b/" is "a/b"
}

// Compares whole path components, so "/a/bc" is not within "/a/b", while a folder is within
// itself.
bool within(const fs::path& path, const fs::path& folder) {
  auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}
}  // namespace

void MemoryStorage::fail(const fs::path& folder, Failure failure) {
  std::lock_guard lock(mutex_);
  failures_.emplace_back(normal(folder), failure);
}

void MemoryStorage::heal() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

void MemoryStorage::setTornWriter(pid_t writer) {
  std::lock_guard lock(mutex_);
  tornWriter_ = writer;
}

std::optional<unsigned> MemoryStorage::mode(const fs::path& path) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(normal(path));
  if (it == files_.end()) return std::nullopt;
  return it->second.mode;
}

// Searches newest first, so the latest fail() covering the folder wins, even over an earlier,
// narrower one. The caller must already hold mutex_.
std::optional<MemoryStorage::Failure> MemoryStorage::failureAt(const fs::path& folder) const {
  for (auto it = failures_.rbegin(); it != failures_.rend(); ++it)
    if (within(folder, it->first)) return it->second;
  return std::nullopt;
}

std::optional<std::string> MemoryStorage::read(const fs::path& path) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(normal(path));
  if (it == files_.end()) return std::nullopt;
  return it->second.bytes;
}

bool MemoryStorage::writeAtomic(const fs::path& path, std::string_view bytes, unsigned mode) {
  std::lock_guard lock(mutex_);
  const fs::path file = normal(path);
  // The parent must already exist through makeDirs; a write never creates it.
  if (!folders_.count(file.parent_path()) || folders_.count(file)) return false;
  auto failure = failureAt(file.parent_path());
  if (failure == Failure::torn) {
    // "hello" leaves "he" in the temporary, and the target keeps its old content.
    files_[files::temporaryFor(file, tornWriter_)] = {std::string(bytes.substr(0, bytes.size() / 2)), mode, ++versions_};
    return false;
  }
  if (failure) return false;
  // The counter is shared by all files and never goes back, so rewriting the same bytes, or
  // removing and recreating the file, still changes its stamp.
  files_[file] = {std::string(bytes), mode, ++versions_};
  return true;
}

bool MemoryStorage::remove(const fs::path& path) {
  std::lock_guard lock(mutex_);
  const fs::path file = normal(path);
  auto it = files_.find(file);
  // Removing what is not there succeeds; removing a folder does not.
  if (it == files_.end()) return !folders_.count(file);
  if (failureAt(file.parent_path()) == Failure::readOnly) return false;
  files_.erase(it);
  return true;
}

std::vector<std::string> MemoryStorage::list(const fs::path& folder) {
  std::lock_guard lock(mutex_);
  const fs::path at = normal(folder);
  std::vector<std::string> names;
  for (const auto& [file, _] : files_)
    if (file.parent_path() == at) names.push_back(file.filename().string());
  // The root is its own parent_path, so without the first test "/" would list itself.
  for (const auto& sub : folders_)
    if (sub != at && sub.parent_path() == at) names.push_back(sub.filename().string());
  return names;
}

bool MemoryStorage::makeDirs(const fs::path& folder, unsigned) {
  std::lock_guard lock(mutex_);
  fs::path current;
  for (const auto& part : normal(folder)) {
    current /= part;
    if (folders_.count(current)) continue;
    // Checked per level: with "/a/b" full and "/a" present, making "/a/b/c" adds "/a/b", then
    // fails and leaves it there.
    auto failure = failureAt(current.parent_path());
    if (files_.count(current) || (failure && failure != Failure::torn)) return false;
    folders_.insert(current);
  }
  return !folder.empty();
}

files::Stamp MemoryStorage::stamp(const fs::path& path) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(normal(path));
  if (it == files_.end()) return {};
  const auto& f = it->second;
  return {true, f.version, static_cast<long long>(f.bytes.size()), 0, f.version};
}

/*
 * Keeps track of who is signed in: a random token maps to an address while it is live and to a
 * reason once it has ended. open() puts a token into live_, while close() and revoke() move it to
 * ended_, so a caller asks emailOf() first and, when that gives nothing, endReason(). Every public
 * method holds mutex_ for its whole body. Each sign-in or ending is followed by save(), which does
 * nothing until keepIn() has named a file.
 */
#include "devservice/Sessions.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "devservice/Random.h"
#include "devservice/SignIn.h"

namespace devservice {

std::string Sessions::open(const std::string& email) {
  std::lock_guard lock(mutex_);
  auto token = randomHex(32);
  live_[token] = Session{email, ++seq_};
  save();
  return token;
}

std::optional<std::string> Sessions::emailOf(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto found = live_.find(token);
  if (found == live_.end()) return std::nullopt;
  return found->second.email;
}

bool Sessions::close(const std::string& token, const std::string& reason) {
  std::lock_guard lock(mutex_);
  if (live_.erase(token) == 0) return false;
  ended_[token] = reason;
  save();
  return true;
}

size_t Sessions::revoke(std::optional<std::string_view> email, const std::string& reason) {
  std::lock_guard lock(mutex_);
  auto folded = email ? foldEmail(*email) : std::string();
  size_t count = 0;
  for (auto it = live_.begin(); it != live_.end();) {
    if (email && foldEmail(it->second.email) != folded) {
      ++it;
      continue;
    }
    // The token is copied into ended_ before erase() destroys the node that holds it; erase() then
    // gives the next valid iterator.
    ended_[it->first] = reason;
    it = live_.erase(it);
    ++count;
  }
  save();
  return count;
}

std::optional<std::string> Sessions::endReason(const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto found = ended_.find(token);
  if (found == ended_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> Sessions::liveEmails() const {
  std::lock_guard lock(mutex_);
  std::vector<const Session*> order;
  // The map is ordered by token, which is random, so seq restores the order of opening. The
  // pointers hold because the lock bars changes to live_ until the return.
  for (auto& [token, s] : live_) order.push_back(&s);
  std::sort(order.begin(), order.end(), [](auto a, auto b) { return a->seq < b->seq; });
  std::vector<std::string> out;
  for (auto* s : order) out.push_back(s->email);
  return out;
}

void Sessions::keepIn(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  std::ifstream in(file_);
  std::stringstream text;
  text << in.rdbuf();
  // A missing, empty or malformed file parses to a discarded value instead of throwing. Nothing is
  // loaded then, but file_ stays set and the next save() writes there.
  auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) return;
  // items() only refers to its object, so both objects need names that outlive the loops.
  const nlohmann::json live = json.value("live", nlohmann::json::object());
  const nlohmann::json ended = json.value("ended", nlohmann::json::object());
  for (const auto& [token, entry] : live.items())
    if (entry.is_string()) live_[token] = Session{entry.get<std::string>(), ++seq_};
  for (const auto& [token, reason] : ended.items())
    if (reason.is_string()) ended_[token] = reason.get<std::string>();
}

// Takes no lock itself: mutex_ is not recursive and the callers already hold it.
void Sessions::save() const {
  if (file_.empty()) return;
  nlohmann::json json = {{"live", nlohmann::json::object()}, {"ended", ended_}};
  for (const auto& [token, s] : live_) json["live"][token] = s.email;
  auto tmp = file_;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text = json.dump();
  // Only a complete write lets the temporary file replace the old one, so a short or failed write
  // leaves the previous sessions in place.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (ok) std::filesystem::rename(tmp, file_);
}

}  // namespace devservice

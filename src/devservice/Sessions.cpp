#include "devservice/Sessions.h"

#include <algorithm>

#include "devservice/Random.h"
#include "devservice/SignIn.h"

namespace devservice {

std::string Sessions::open(const std::string& email) {
  std::lock_guard lock(mutex_);
  auto token = randomHex(32);
  live_[token] = Session{email, ++seq_};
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
    ended_[it->first] = reason;
    it = live_.erase(it);
    ++count;
  }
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
  for (auto& [token, s] : live_) order.push_back(&s);
  std::sort(order.begin(), order.end(), [](auto a, auto b) { return a->seq < b->seq; });
  std::vector<std::string> out;
  for (auto* s : order) out.push_back(s->email);
  return out;
}

}  // namespace devservice

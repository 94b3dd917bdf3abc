/*
 * Holds proxy logins in one process-wide table behind a mutex, with an optional keeper as the
 * second source. A lookup asks this run's table first and then the keeper; a refusal clears both.
 * The keeper is called on a shared_ptr copy after the mutex is released, so replacing it meanwhile
 * cannot destroy the one in use.
 */
#include "service/ProxyLogins.h"

#include <map>
#include <mutex>

namespace proxylogins {

namespace {

struct State {
  std::mutex mutex;
  std::map<std::string, Login> given;
  std::shared_ptr<Keeper> keeper;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void setKeeper(std::shared_ptr<Keeper> keeper) {
  std::lock_guard lock(state().mutex);
  state().keeper = std::move(keeper);
}

std::shared_ptr<Keeper> keeper() {
  std::lock_guard lock(state().mutex);
  return state().keeper;
}

void use(const std::string& proxy, const Login& login) {
  std::lock_guard lock(state().mutex);
  state().given[proxy] = login;
}

std::optional<Login> given(const std::string& proxy) {
  std::lock_guard lock(state().mutex);
  auto it = state().given.find(proxy);
  if (it == state().given.end()) return std::nullopt;
  return it->second;
}

std::optional<Login> find(const std::string& proxy) {
  if (auto login = given(proxy)) return login;
  auto kept = keeper();  // asked without the lock: it may take a while
  return kept ? kept->find(proxy) : std::nullopt;
}

void refused(const std::string& proxy) {
  {
    // The block ends this lock before keeper() takes the same mutex, which is not recursive:
    // holding it longer would deadlock.
    std::lock_guard lock(state().mutex);
    state().given.erase(proxy);
  }
  if (auto kept = keeper()) kept->forget(proxy);
}

}  // namespace proxylogins

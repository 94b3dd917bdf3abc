#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// The one way a callback that may outlive its call reaches its owner: through a guard that
// runs it only while the owner lives. Everything here runs on the main loop.

// For owners held by shared_ptr: `fn(owner, args…)` while `owner` lives; otherwise nothing
// (or a default value, for a callback that answers). `fn` takes the owner as `Owner&` first,
// or is one of its members:
//   guarded(weak_from_this(), [](Shell& self) { self.lock(); })
//   guarded(weak_from_this(), &Shell::startCabinet)
template <class T, class F>
auto guarded(std::weak_ptr<T> owner, F fn) {
  return [owner = std::move(owner), fn = std::move(fn)](auto&&... args) {
    using Result = std::invoke_result_t<F&, T&, decltype(args)...>;
    if (auto self = owner.lock()) return std::invoke(fn, *self, std::forward<decltype(args)>(args)...);
    if constexpr (!std::is_void_v<Result>) return Result{};
  };
}

// For owners that are not shared (widgets held by their parent, members): a member that hands
// out guards, all of which go quiet when it ends. Declared last among the members, it ends
// before any other member does; `end()` ends it earlier.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // `fn(args…)` while this lives.
  template <class F>
  auto guard(F fn) const {
    return [alive = std::weak_ptr<const Token>(token_), fn = std::move(fn)](auto&&... args) {
      using Result = std::invoke_result_t<F&, decltype(args)...>;
      if (!alive.expired()) return fn(std::forward<decltype(args)>(args)...);
      if constexpr (!std::is_void_v<Result>) return Result{};
    };
  }
  bool alive() const { return token_ != nullptr; }
  void end() { token_.reset(); }

 private:
  struct Token {};
  std::shared_ptr<const Token> token_ = std::make_shared<const Token>();
};

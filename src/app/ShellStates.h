#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "app/rules/ShellFlow.h"
#include "cabinet/Cabinet.h"
#include "platform/core/Guard.h"

// A cabinet the shell made that is not on screen yet. It is let go — its page stopped, nothing
// more heard from it, deleted once the signal under way is over — when the slot is emptied or
// goes, and nowhere else.
class CabinetSlot {
 public:
  CabinetSlot() = default;
  explicit CabinetSlot(std::unique_ptr<Cabinet> view) : view_(std::move(view)) {}
  CabinetSlot(CabinetSlot&& other) noexcept = default;
  CabinetSlot& operator=(CabinetSlot&& other) noexcept;
  ~CabinetSlot() { reset(); }

  Cabinet* get() const { return view_.get(); }
  explicit operator bool() const { return view_ != nullptr; }
  // Handed on to the screen, which owns it from then on.
  std::unique_ptr<Cabinet> take() { return std::move(view_); }
  void reset();

 private:
  std::unique_ptr<Cabinet> view_;
};

// The cabinet on screen; its frame owns it. Once the shell leaves it, it is stopped and nothing
// more is heard from it. Answers awaited for it (a setup check) hold its run, which ends then.
class ShownCabinet {
 public:
  explicit ShownCabinet(Cabinet& view) : view_(&view), run_(std::make_unique<Lifetime>()) {}
  ShownCabinet(ShownCabinet&& other) noexcept;
  ShownCabinet& operator=(ShownCabinet&&) = delete;
  ~ShownCabinet();

  Cabinet& view() const { return *view_; }
  const Lifetime& run() const { return *run_; }

 private:
  Cabinet* view_;
  std::unique_ptr<Lifetime> run_;
};

// The screens of the main window, each with what it holds; in the order of shell::Phase.
namespace screens {

struct SignedOut {};
struct SigningIn {};
struct ChoosingPin {
  Lifetime shown;  // the PIN model's answers count while this screen is up
};
struct Unlocking {
  Lifetime shown;
  CabinetSlot warm;       // started behind the PIN once the engine is there
  std::string warmToken;  // the token it was made with
  CabinetSlot opened;     // loading since the right PIN, shown after the pause
  double rail = 0;        // what the opened page said of its rail meanwhile
};
struct AtCabinet {
  ShownCabinet cabinet;
};
struct Locked {
  ShownCabinet cabinet;
};

}  // namespace screens

using ShellState = std::variant<screens::SignedOut, screens::SigningIn, screens::ChoosingPin, screens::Unlocking,
                                screens::AtCabinet, screens::Locked>;

inline shell::Phase phaseOf(const ShellState& state) { return static_cast<shell::Phase>(state.index()); }

static_assert(std::is_same_v<std::variant_alternative_t<size_t(shell::Phase::unlocking), ShellState>,
                             screens::Unlocking>);
static_assert(std::is_same_v<std::variant_alternative_t<size_t(shell::Phase::locked), ShellState>, screens::Locked>);

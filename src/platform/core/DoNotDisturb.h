#pragma once
#include <functional>
#include <optional>

// What the desktop says about holding notifications back. Each part is absent where the
// desktop has no such thing (or says nothing now).
struct QuietSignals {
  std::optional<bool> inhibited;     // the notification service's own `Inhibited` property
  std::optional<bool> paused;        // the service is paused (dunst's `paused`)
  std::optional<bool> bannersShown;  // GNOME's `show-banners`
  bool operator==(const QuietSignals&) const = default;
};

// The desktop's do-not-disturb state, watched through its change signals.
class DoNotDisturb {
 public:
  virtual ~DoNotDisturb() = default;
  virtual QuietSignals signals() const = 0;
  // `changed` runs on the main loop after every change of `signals()`.
  virtual void watch(std::function<void()> changed) = 0;
};

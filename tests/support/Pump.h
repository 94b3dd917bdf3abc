#pragma once
#include <glib.h>

#include <chrono>
#include <functional>

// Turns the real main loop until `done` holds or the bound runs out (for real I/O and
// widget work, never for timing rules).
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

inline void pumpPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

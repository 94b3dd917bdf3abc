#include "platform/core/WindowSystem.h"

namespace {
// Never destroyed: a window that closes while the process exits may still ask.
std::shared_ptr<WindowSystem>& gWindows = *new std::shared_ptr<WindowSystem>();
}  // namespace

WindowSystem& WindowSystem::current() {
  if (!gWindows) gWindows = std::make_shared<WindowSystem>();
  return *gWindows;
}

void WindowSystem::install(std::shared_ptr<WindowSystem> windows) { gWindows = std::move(windows); }

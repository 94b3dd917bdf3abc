#include "platform/core/MainLoop.h"

#include <mutex>

#include "platform/core/GlibLoop.h"

namespace {
std::mutex gMutex;
// Never destroyed: a worker that finishes while the process exits still posts to a loop.
std::shared_ptr<MainLoop>& gLoop = *new std::shared_ptr<MainLoop>();
}  // namespace

MainLoop& MainLoop::current() {
  std::lock_guard lock(gMutex);
  if (!gLoop) gLoop = std::make_shared<GlibLoop>();
  return *gLoop;
}

void MainLoop::install(std::shared_ptr<MainLoop> loop) {
  std::lock_guard lock(gMutex);
  gLoop = std::move(loop);
}

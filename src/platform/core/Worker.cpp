/*
 * Runs a task on a detached thread, or on the calling thread when none can be started.
 */
#include "platform/core/Worker.h"

#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>

namespace worker::detail {

void start(std::function<void()> task) {
  try {
    // The task is copied, not moved, so it is still whole for the call below if the constructor
    // throws.
    std::thread(task).detach();
    return;
  } catch (const std::system_error& error) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
      std::fprintf(stderr, "quorix: no thread for blocking work (%s); it runs on the main thread\n", error.what());
  }
  task();
}

}  // namespace worker::detail

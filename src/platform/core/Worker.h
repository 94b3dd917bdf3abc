#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"

// The one way to do blocking work (key derivation, HTTP, loading the engine): `job` runs on a
// thread of its own and `done` gets its result as a task on the main loop. Where no thread can
// be had, the job runs on the calling thread instead (the standard error says so once) and
// `done` still comes as a task, never from inside the call.
namespace worker {

namespace detail {
// Starts `task` on a new thread, or runs it here when none can be started.
void start(std::function<void()> task);
}  // namespace detail

template <class Job, class Done>
void run(Job job, Done done) {
  using Result = std::invoke_result_t<Job&>;
  // What `done` holds is let go on the main thread, never by the worker: the task takes it
  // out before it runs, so the worker's copy of the holder ends empty.
  auto finish = std::make_shared<std::optional<Done>>(std::move(done));
  detail::start([job = std::move(job), finish]() mutable {
    auto complete = [finish](auto&&... result) {
      auto run = std::move(*finish);
      finish->reset();
      if (run) (*run)(std::forward<decltype(result)>(result)...);
    };
    if constexpr (std::is_void_v<Result>) {
      job();
      MainLoop::current().post([complete] { complete(); });
    } else {
      MainLoop::current().post([complete, result = job()] { complete(result); });
    }
  });
}

// The same, with `done(owner, result)` only while `owner` lives: a result for an owner that
// is gone is dropped.
template <class T, class Job, class Done>
void run(std::weak_ptr<T> owner, Job job, Done done) {
  run(std::move(job), guarded(std::move(owner), std::move(done)));
}

}  // namespace worker

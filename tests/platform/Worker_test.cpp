// Blocking work off the main thread, its result back on the main loop.
#include "platform/core/Worker.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

#include "support/ManualLoop.h"

namespace {

// Notes the thread it ends on: what a completion holds must be let go on the main thread.
struct EndsOn {
  std::thread::id* where;
  ~EndsOn() { *where = std::this_thread::get_id(); }
};

struct Owner {
  std::vector<int> results;
  void got(int value) { results.push_back(value); }
};

class Worker : public testing::Test {
 protected:
  std::shared_ptr<ManualLoop> loop_ = ManualLoop::install();
  const std::thread::id main_ = std::this_thread::get_id();
};

TEST_F(Worker, TheJobRunsElsewhereAndTheResultComesAsATask) {
  std::thread::id ranOn;
  std::optional<int> result;
  std::thread::id doneOn;
  worker::run([&] { ranOn = std::this_thread::get_id(); return 42; }, [&](int value) {
    result = value;
    doneOn = std::this_thread::get_id();
  });
  ASSERT_TRUE(loop_->waitForPost());
  EXPECT_NE(ranOn, main_);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(doneOn, main_);

  bool voidDone = false;
  worker::run([] {}, [&] { voidDone = true; });
  ASSERT_TRUE(loop_->waitForPost());
  EXPECT_TRUE(voidDone);
}

TEST_F(Worker, WhatTheCompletionHoldsEndsOnTheMainThread) {
  std::thread::id endedOn;
  auto held = std::make_shared<EndsOn>(EndsOn{&endedOn});
  worker::run([] { return 1; }, [held](int) {});
  held.reset();
  ASSERT_TRUE(loop_->waitForPost());
  EXPECT_EQ(endedOn, main_);
}

TEST_F(Worker, AResultForAnOwnerThatIsGoneIsDropped) {
  struct Case {
    bool ownerStays;
    std::vector<int> expected;
  };
  for (const Case& c : {Case{true, {7}}, Case{false, {}}}) {
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weak = owner;
    worker::run(weak, [] { return 7; }, &Owner::got);
    if (!c.ownerStays) owner.reset();
    ASSERT_TRUE(loop_->waitForPost());
    EXPECT_EQ(weak.expired(), !c.ownerStays);
    if (c.ownerStays) {
      EXPECT_EQ(owner->results, c.expected);
    }
  }
}

// In a process that may not map another thread's stack: the work is done here, the result
// still comes as a task. The exit status says whether all went so.
[[noreturn]] void runWithoutThreads() {
  auto loop = ManualLoop::install();
  rlimit limit{0, 0};
  getrlimit(RLIMIT_AS, &limit);
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  // Room for the heap to grow a little, none for a thread's 8 MiB stack.
  limit.rlim_cur = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE)) + (4 << 20);
  setrlimit(RLIMIT_AS, &limit);
  std::vector<std::thread::id> ranOn;
  std::vector<int> results;
  for (int i = 1; i <= 2; ++i)
    worker::run([&ranOn, i] { ranOn.push_back(std::this_thread::get_id()); return i; },
                [&results](int value) { results.push_back(value); });
  const bool here = ranOn.size() == 2 && ranOn[0] == std::this_thread::get_id();
  const bool asATask = results.empty();
  loop->drain();
  std::_Exit(here && asATask && results == std::vector<int>{1, 2} ? 0 : 1);
}

TEST(WorkerWithoutThreads, RunsHereAndSaysWhyOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer maps memory of its own as it goes, which a limit on the address space "
                  "refuses too; the normal build checks this";
#endif
  // A fresh process: a forked one would reuse the stacks of threads that have ended.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runWithoutThreads(), testing::ExitedWithCode(0),
              "^quorix: no thread for blocking work \\([^)]*\\); it runs on the main thread\n$");
}

}  // namespace

/*
 * Tests WorkerPool. Threads start only when tasks arrive, and more are added while the existing
 * workers are blocked. A throwing task does not end its worker. wait_idle and wait_idle_for report
 * when all work is done, and destruction runs every queued task.
 */
#include "framework/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace morvane::framework {
namespace {

TEST(WorkerPool, RunsEveryTaskBeforeWaitIdleReturns) {
  WorkerPool pool(4);
  std::atomic<int> done{0};
  // 100 tasks on at most four threads; the atomic counter shows every one ran by the time
  // wait_idle returns.
  for (int i = 0; i < 100; ++i) pool.spawn([&done] { ++done; });
  pool.wait_idle();
  EXPECT_EQ(done.load(), 100);
}

TEST(WorkerPool, StartsNoThreadUntilATaskComes) {
  WorkerPool pool(4);
  // Zero before any spawn; after the first task is seen running, exactly one thread exists.
  EXPECT_EQ(pool.thread_count(), 0u);
  std::promise<void> ran;
  pool.spawn([&ran] { ran.set_value(); });
  ran.get_future().wait();
  EXPECT_EQ(pool.thread_count(), 1u);
}

TEST(WorkerPool, LongTasksDoNotHoldBackAShortOne) {
  WorkerPool pool(4);
  std::promise<void> release;
  auto gate = release.get_future().share();
  // Both tasks block on the shared future until release is set, tying up two workers.
  for (int i = 0; i < 2; ++i) pool.spawn([gate] { gate.wait(); });
  std::promise<void> short_done;
  pool.spawn([&short_done] { short_done.set_value(); });
  // Deadlocks (and times out in ctest) unless the pool grew past the two blocked workers.
  short_done.get_future().wait();
  // At least three threads, since the short task could only finish on a worker beyond the two
  // blocked ones.
  EXPECT_GE(pool.thread_count(), 3u);
  release.set_value();
  pool.wait_idle();
}

TEST(WorkerPool, AThrowingTaskLeavesTheWorkerAlive) {
  WorkerPool pool(1);
  // With a single worker, the second task running proves the exception did not end that thread.
  pool.spawn([] { throw std::runtime_error("boom"); });
  std::promise<int> value;
  pool.spawn([&value] { value.set_value(7); });
  EXPECT_EQ(value.get_future().get(), 7);
}

TEST(WorkerPool, WaitIdleForReportsBusy) {
  WorkerPool pool(1);
  std::promise<void> release;
  pool.spawn([f = release.get_future().share()] { f.wait(); });
  // The only worker is blocked, so a 10 ms wait must report busy; after release, the pool must go
  // idle.
  EXPECT_FALSE(pool.wait_idle_for(std::chrono::milliseconds(10)));
  release.set_value();
  EXPECT_TRUE(pool.wait_idle_for(std::chrono::seconds(30)));
}

TEST(WorkerPool, DestructorWaitsForQueuedTasks) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(1);
    // Twenty tasks queue behind one worker; leaving the scope must run them all before the count
    // is read.
    for (int i = 0; i < 20; ++i) pool.spawn([&done] { ++done; });
  }
  EXPECT_EQ(done.load(), 20);
}

}  // namespace
}  // namespace morvane::framework

// worker_pool.h: the worker threads that run spawned tasks (the long-running commands). Tasks run
// in any order on any worker; a task that throws is dropped and the worker lives on. The pool
// starts a thread when a task finds every worker busy, up to a cap, so one long task (a model
// download) does not hold back a short one, and a run that spawns nothing starts none. Workers
// live until the pool is destroyed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace morvane::framework {

class WorkerPool {
 public:
  explicit WorkerPool(size_t max_threads = 16);
  // Waits for every queued and running task, then joins the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void spawn(std::function<void()> task);

  // True once no task is queued or running; false when `timeout` passed first.
  bool wait_idle_for(std::chrono::milliseconds timeout);
  void wait_idle();

  size_t thread_count() const;

 private:
  void worker_loop();

  const size_t max_threads_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  size_t waiting_threads_ = 0;
  size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace morvane::framework

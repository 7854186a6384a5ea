/*
 * Runs the context factory on a dedicated thread with a large stack while the caller blocks in
 * pthread_join, then moves the result out. The Job is shared between the two threads: the worker
 * writes `result`, and the caller reads it only after the join. Any exception from the factory
 * ends the process on the worker, so a finished join always leaves a result behind.
 */
#include "startup/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

namespace morvane::startup {
namespace {

constexpr int kPanicExitCode = 101;

struct Job {
  std::function<framework::AppContext()> make;
  std::optional<framework::AppContext> result;
};

// _Exit skips destructors and atexit handlers, so stderr is flushed by hand before it.
[[noreturn]] void die(const char* message, const char* detail) {
  std::fprintf(stderr, "morvane: %s: %s\n", message, detail);
  std::fflush(stderr);
  std::_Exit(kPanicExitCode);
}

void* context_thread_main(void* arg) {
  auto* job = static_cast<Job*>(arg);
  // Named from inside, so that the work below already runs under the name.
  pthread_setname_np(pthread_self(), "gen-app-context");
  try {
    job->result = job->make();
  } catch (const std::exception& e) {
    die("the generated application context failed during its creation", e.what());
  } catch (...) {
    die("the generated application context failed during its creation", "unknown error");
  }
  return nullptr;
}

}  // namespace

framework::AppContext generate_context_on_thread(std::function<framework::AppContext()> make) {
  Job job{std::move(make), std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A failure of either setstacksize or pthread_create leaves rc non-zero and is reported by the
  // same message.
  int rc = pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, context_thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) die("unable to create thread with 8MiB stack", std::strerror(rc));
  pthread_join(thread, nullptr);
  // The result is set here, because a throwing factory never returns to the join.
  return std::move(*job.result);
}

}  // namespace morvane::startup

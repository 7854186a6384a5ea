/*
 * Tests generate_context_on_thread, which runs a context-building function on a separate thread
 * named gen-app-context with at least kContextThreadStack bytes of stack and returns that
 * function's result to the caller. When the function throws, the process ends with code 101 and a
 * message that ends with the exception's text.
 */
#include "startup/context_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace morvane::startup {
namespace {

TEST(ContextThread, BuildsOnAThreadWithAnEightMebibyteStack) {
  size_t stack = 0;
  char name[32] = {};
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  // The lambda records its own thread's stack size, name and identity; these are read after the
  // call returns, so the thread has finished by then.
  auto context = generate_context_on_thread([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    pthread_getname_np(pthread_self(), name, sizeof name);
    other_thread = !pthread_equal(caller, pthread_self());
    framework::AppContext c;
    c.product_name = "Morvane";
    return c;
  });
  EXPECT_EQ(context.product_name, "Morvane");
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, kContextThreadStack);
  EXPECT_STREQ(name, "gen-app-context");
}

TEST(ContextThread, AFailureInsideEndsTheProcessWith101) {
  // EXPECT_EXIT runs the call in a child process, and the regular expression must match the
  // child's stderr.
  EXPECT_EXIT(generate_context_on_thread([]() -> framework::AppContext { throw std::runtime_error("bad version"); }),
              testing::ExitedWithCode(101),
              "the generated application context failed during its creation: bad version");
}

}  // namespace
}  // namespace morvane::startup

// fixed_clock.h: a fixed store clock for the tests that need one. The clock can be replaced only
// in a build with MORVANE_TEST_HOOKS; in any other build a test that fixes it is skipped, so
// MORVANE_FIX_CLOCK must stand in a test body or a fixture's SetUp.
#pragma once

#include <gtest/gtest.h>

#include "base/test_build.h"
#include "store/clock.h"

#ifdef MORVANE_TEST_HOOKS
#define MORVANE_FIX_CLOCK(time_point) ::morvane::store::set_clock_for_testing([fixed = (time_point)] { return fixed; })
#else
#define MORVANE_FIX_CLOCK(time_point) GTEST_SKIP() << "a fixed clock needs a build with MORVANE_TEST_HOOKS"
#endif

namespace morvane::testing_support {

// Back to the system clock; for a fixture's TearDown.
inline void release_clock() {
#ifdef MORVANE_TEST_HOOKS
  store::set_clock_for_testing({});
#endif
}

}  // namespace morvane::testing_support

// test_build.h: whether this program carries the test seams (built with MORVANE_TEST_HOOKS). Such
// a program exists for the tests alone and says so where a reader of its log would look.
#pragma once

namespace morvane {

#ifdef MORVANE_TEST_HOOKS
inline constexpr bool kTestBuild = true;
#else
inline constexpr bool kTestBuild = false;
#endif

}  // namespace morvane

// test_build.h: whether this program carries the test seams (built with MORVANE_TEST_HOOKS). Such
// a program exists for the tests alone and says so where a reader of its log would look.
//
// The switch comes from a header of the build folder, not from the compiler's command line, so
// that a file which does not ask for it compiles alike with and without the seams, and a
// compiler cache shares it between the two builds. A file that tests MORVANE_TEST_HOOKS includes
// this header first (the layering test checks it); a header that most files include declares
// its seams unconditionally, so that it reads the same in both builds.
#pragma once

#include "base/test_hooks.h"

namespace morvane {

#ifdef MORVANE_TEST_HOOKS
inline constexpr bool kTestBuild = true;
#else
inline constexpr bool kTestBuild = false;
#endif

}  // namespace morvane

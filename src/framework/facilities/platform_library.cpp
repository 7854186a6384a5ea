/*
 * Loads the "platform" module on the first call and gives every later caller that same result,
 * whether it succeeded or failed.
 */
#include "framework/facilities/platform_library.h"

#include "base/module.h"

namespace morvane::framework {

Result<const PlatformLibrary*> platform_library() {
  // A function-local static is initialised once, even when the first calls come from several
  // threads at the same time.
  static const Result<const PlatformLibrary*> library = load_module<PlatformLibrary>("platform");
  return library;
}

}  // namespace morvane::framework

/*
 * Loads the poppler module once; every later call returns that same stored result, failure
 * included.
 */
#include "import/statement/poppler_text.h"

#include "base/module.h"

namespace morvane::import {

Result<const PopplerText*> poppler_text() {
  static const Result<const PopplerText*> module = load_module<PopplerText>("poppler");
  return module;
}

}  // namespace morvane::import

/*
 * Loads the xlsxwriter module on the first call and hands every later caller that same stored
 * result, failure included.
 */
#include "finance/xlsxwriter_library.h"

#include "base/module.h"

namespace morvane::finance {

Result<const XlsxwriterLibrary*> xlsxwriter_library() {
  static const Result<const XlsxwriterLibrary*> library = load_module<XlsxwriterLibrary>("xlsxwriter");
  return library;
}

}  // namespace morvane::finance

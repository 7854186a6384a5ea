/*
 * Writes a whole export through `replace_whole_file` and turns its failure into the store's write
 * message.
 */
#include "finance/export_file.h"

#include "base/replacement_file.h"
#include "store/error_text.h"

namespace morvane::finance {

Result<void> write_export_file(const std::filesystem::path& target, std::string_view content) {
  if (auto replaced = replace_whole_file(target, content); !replaced.ok()) {
    return store::write_error_text(replaced.error());
  }
  return success();
}

}  // namespace morvane::finance

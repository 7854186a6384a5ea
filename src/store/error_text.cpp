/*
 * Builds the write-failure message for file errors and turns paths into displayable UTF-8 text.
 */
#include "store/error_text.h"

#include <cstring>

#include "base/utf8.h"

namespace morvane::store {

CommandError write_error_text(const std::error_code& error) { return write_error_text(io_error(error)); }

CommandError write_error_text(const CommandError& io_failure) {
  return CommandError{"Datei konnte nicht geschrieben werden: " + io_failure.text, ErrorKind::kIo};
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace morvane::store

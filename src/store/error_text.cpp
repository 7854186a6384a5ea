#include "store/error_text.h"

#include <cstring>

#include "base/utf8.h"

namespace morvane::store {

CommandError write_error_text(const std::error_code& error) {
  return CommandError{"Datei konnte nicht geschrieben werden: " + io_error_text(error), ErrorKind::kIo};
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace morvane::store

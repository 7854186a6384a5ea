#include "store/error_text.h"

#include <cstring>

#include "base/utf8.h"

namespace morvane::store {

std::string io_error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return std::string(std::strerror(error.value())) + " (os error " + std::to_string(error.value()) + ")";
  }
  return error.message();
}

CommandError write_error_text(const std::error_code& error) {
  return CommandError{"Datei konnte nicht geschrieben werden: " + io_error_text(error)};
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace morvane::store

/*
 * Turns an error code into the text commands return. System and generic codes get strerror's
 * message plus their number; other categories get their own message.
 */
#include "base/io_error.h"

#include <cstring>

namespace morvane {

std::string io_error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return std::string(std::strerror(error.value())) + " (os error " + std::to_string(error.value()) + ")";
  }
  return error.message();
}

}  // namespace morvane

/*
 * Formats a reader failure as its message followed by its line and column.
 */
#include "json/json_error.h"

namespace morvane::json {

std::string json_error_text(const JsonError& error) {
  return error.message + " at line " + std::to_string(error.line) + " column " + std::to_string(error.column);
}

}  // namespace morvane::json

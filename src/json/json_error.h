// json_error.h: a failure of the stored-text reader, with the position where reading stopped.
// Lines count from 1 (a new line begins after each line feed); the column counts the bytes of the
// current line up to that point, 0 at the very start of a line.
#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"

namespace morvane::json {

struct JsonError {
  std::string message;
  size_t line = 1;
  size_t column = 0;
  bool operator==(const JsonError&) const = default;
};

// The display text that commands return: "{message} at line {line} column {column}".
std::string json_error_text(const JsonError& error);
inline CommandError json_command_error(const JsonError& error) {
  return CommandError{json_error_text(error), ErrorKind::kJson};
}

// A text read into a T, or the one error that ended the reading (never a partial value).
template <class T>
using TextResult = Result<T, JsonError>;

}  // namespace morvane::json

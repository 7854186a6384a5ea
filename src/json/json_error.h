// json_error.h: a failure of the stored-text reader, with the position where reading stopped.
// Lines count from 1 (a new line begins after each line feed); the column counts the bytes of the
// current line up to that point, 0 at the very start of a line.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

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
inline CommandError json_command_error(const JsonError& error) { return CommandError{json_error_text(error)}; }

// The value read from a text, or the one error that ended the reading (never a partial value).
template <class T>
class [[nodiscard]] JsonResult {
 public:
  JsonResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  JsonResult(JsonError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  const T* operator->() const { return &value(); }
  const JsonError& error() const { return std::get<1>(v_); }

  // The same outcome as a command Result, the error as its display text.
  Result<T> to_result() && {
    if (!ok()) return json_command_error(error());
    return std::move(*this).value();
  }

 private:
  std::variant<T, JsonError> v_;
};

}  // namespace morvane::json

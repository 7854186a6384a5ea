// result.h: the one way errors travel. A Result<T> holds either the value or a CommandError, whose
// text reaches the front end unchanged. Nothing else carries errors across an area's boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace morvane {

// Own type, so that Result<std::string> is never ambiguous between value and error.
struct CommandError {
  std::string text;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(CommandError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

  const CommandError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, CommandError> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(CommandError error) : error_(std::move(error)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const CommandError& error() const { return error_; }

 private:
  CommandError error_;
  bool ok_ = true;
};

inline Result<void> success() { return {}; }

}  // namespace morvane

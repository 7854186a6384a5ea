// result.h: the one way errors travel. A Result<T> holds either the value or an error; a command's
// error is a CommandError, whose text reaches the front end unchanged and whose kind lets code
// that handles the failure tell failures apart without reading the text. The JSON text readers
// use Result<T, JsonError> (json/json_error.h) to keep the position of a failure.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace morvane {

// What kind of failure a CommandError reports. The kind never changes the text the user sees.
enum class ErrorKind {
  kFailed,       // the body refused or failed for its own reason ("backup_invalid_name", ...)
  kInvalidArgs,  // an argument of the command did not read
  kLocked,       // the database is locked ("Datenbank ist gesperrt. ...")
  kPoisoned,     // a mutex was left by a holder that failed inside it
  kWrongKey,     // the password does not open the database file (or the file is no database)
  kDatabase,     // the database engine's own error text
  kIo,           // the file system's error text (io_error_text)
  kJson,         // a JSON text did not read
  kInternal,     // an exception escaped a body, or a state is not managed
};

// Own type, so that Result<std::string> is never ambiguous between value and error.
// CommandError{"text"} is a failure of kind kFailed.
struct CommandError {
  std::string text;
  ErrorKind kind = ErrorKind::kFailed;
};

template <class T, class E = CommandError>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }

  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

  const E& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)), ok_(false) {}

  bool ok() const { return ok_; }
  const E& error() const { return error_; }

 private:
  E error_{};
  bool ok_ = true;
};

inline Result<void> success() { return {}; }

}  // namespace morvane

// value_readers.h: reading one typed value out of a parsed JSON value, with the detail texts that
// argument errors carry: "invalid type: {found}, expected {wanted}" for a value of the wrong kind
// (null included) and "invalid value: {found}, expected {wanted}" for a whole number outside the
// type's range. A whole number is a JSON number without fraction and exponent: 3 is one, 3.0 and
// 3e0 are not. The readers keep no state and never change the value they read.
#pragma once

#include <bitset>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/secret_string.h"
#include "json/record_fields.h"
#include "json/traits.h"
#include "json/type_names.h"
#include "json/writer.h"

namespace morvane::json {

// {wanted} of the kinds that have no short type name.
inline constexpr const char* kWantString = "a string";
inline constexpr const char* kWantBool = "a boolean";
inline constexpr const char* kWantSequence = "a sequence";

std::string invalid_type_text(std::string_view found, std::string_view wanted);
std::string invalid_value_text(std::string_view found, std::string_view wanted);
// "missing field `{key}`" and "invalid length {length}, expected {expectation}", the record readers'.
std::string missing_field_text(std::string_view key);
std::string invalid_length_text(size_t length, std::string_view expectation);
// The invalid-type detail for `value` met where `wanted` was due.
CommandError invalid_type(const nlohmann::json& value, std::string_view wanted);

// A whole number in T's range, or "invalid value: integer `{n}`, expected {T's name}". A parsed
// value holds a whole number as unsigned when it is not negative, else as signed; both are taken.
template <class T>
Result<T> whole_as(uint64_t n) {
  if (n > static_cast<uint64_t>(std::numeric_limits<T>::max()))
    return CommandError{invalid_value_text(describe_uint(n), integer_type_name<T>())};
  return static_cast<T>(n);
}
template <class T>
Result<T> whole_as(int64_t n) {
  if (n >= 0) return whole_as<T>(static_cast<uint64_t>(n));
  if (n < static_cast<int64_t>(std::numeric_limits<T>::min()))
    return CommandError{invalid_value_text(describe_int(n), integer_type_name<T>())};
  return static_cast<T>(n);
}

Result<int64_t> read_i64(const nlohmann::json& value);         // expected i64
Result<int32_t> read_i32(const nlohmann::json& value);         // expected i32
Result<uint32_t> read_u32(const nlohmann::json& value);        // expected u32
Result<uint64_t> read_u64(const nlohmann::json& value);        // expected u64
Result<uint8_t> read_u8(const nlohmann::json& value);          // expected u8
Result<double> read_f64(const nlohmann::json& value);          // any number; expected f64
Result<bool> read_bool(const nlohmann::json& value);           // expected a boolean
Result<std::string> read_string(const nlohmann::json& value);  // expected a string

// An array whose elements each read with `read_element` (a function of one JSON value returning a
// Result), in array order. The first element that fails decides, with its own detail unchanged;
// anything but an array fails with "invalid type: {found}, expected a sequence".
template <class ReadElement>
auto read_list(const nlohmann::json& value, ReadElement&& read_element)
    -> Result<std::vector<std::decay_t<decltype(read_element(value).value())>>> {
  using Element = std::decay_t<decltype(read_element(value).value())>;
  if (!value.is_array()) return invalid_type(value, kWantSequence);
  std::vector<Element> out;
  out.reserve(value.size());
  for (const nlohmann::json& element : value) {
    auto read = read_element(element);
    if (!read.ok()) return read.error();
    out.push_back(std::move(read).value());
  }
  return out;
}

// ---- Any value by its type ----
//
// read_as<T> reads the value as the argument types of the command interface do: the scalars
// above, optionals (null is none), lists (read_list), parsed JSON values (copied unchanged),
// secrets (a string), and records by their field table. Records read from an object keyed by the
// field names or from an array holding the fields by position; anything else is refused (a string
// holding a record's JSON text too: nothing here parses text). Only the JSON kind and the integer
// ranges are checked.
//
// Object form: keys are visited in ascending byte order (as the parsed object keeps them); a key
// matches a field only when equal byte for byte, and other keys are passed over unseen. The first
// value that does not fit decides; afterwards the first missing required field in field order
// ("missing field `date`"). Array form: element i is field i; an array may end only after its last
// position whose field is not kInitial ("invalid length 1, expected struct Tx with 8 elements").

template <class T>
Result<T> read_as(const nlohmann::json& value);

template <Record R>
Result<R> record_from_array(const nlohmann::json::array_t& elements) {
  R record;
  std::optional<CommandError> error;
  size_t i = 0;
  for_each_field<R>([&](const auto& f) {
    if (!error) {
      if (i < elements.size()) {
        auto read = read_as<typename std::remove_cvref_t<decltype(f)>::Member>(elements[i]);
        if (read.ok()) {
          record.*(f.member) = std::move(read).value();
        } else {
          error = read.error();
        }
      } else if (f.absent != Absent::kInitial) {
        error = CommandError{invalid_length_text(i, struct_with_elements_text<R>())};
      }
    }
    ++i;
  });
  if (error) return *error;
  if (elements.size() > kFieldCount<R>)
    return CommandError{invalid_length_text(elements.size(), "fewer elements in array")};
  return record;
}

template <Record R>
Result<R> record_from_json(const nlohmann::json& value) {
  if (value.is_array()) return record_from_array<R>(value.get_ref<const nlohmann::json::array_t&>());
  if (!value.is_object()) return invalid_type(value, struct_text<R>());
  R record;
  std::bitset<kFieldCount<R>> seen;
  std::optional<CommandError> error;
  for (auto it = value.begin(); it != value.end() && !error; ++it) {
    size_t i = 0;
    for_each_field<R>([&](const auto& f) {
      if (!seen[i] && !error && f.key == it.key()) {
        auto read = read_as<typename std::remove_cvref_t<decltype(f)>::Member>(it.value());
        if (read.ok()) {
          record.*(f.member) = std::move(read).value();
          seen.set(i);
        } else {
          error = read.error();
        }
      }
      ++i;
    });
  }
  if (error) return *error;
  size_t i = 0;
  for_each_field<R>([&](const auto& f) {
    if (!error && !seen[i] && f.absent == Absent::kRequired) error = CommandError{missing_field_text(f.key)};
    ++i;
  });
  if (error) return *error;
  return record;
}

template <class T>
Result<T> read_as(const nlohmann::json& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return read_i64(value);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return read_i32(value);
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return read_u64(value);
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return read_u32(value);
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    return read_u8(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(value);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return copy_value(value);
  } else if constexpr (std::is_same_v<T, SecretString>) {
    if (!value.is_string()) return invalid_type(value, kWantString);
    return SecretString(value.get_ref<const std::string&>());
  } else if constexpr (IsOptional<T>::value) {
    if (value.is_null()) return T{};
    auto inner = read_as<typename T::value_type>(value);
    if (!inner.ok()) return inner.error();
    return T(std::move(inner).value());
  } else if constexpr (IsVector<T>::value) {
    return read_list(value, [](const nlohmann::json& element) { return read_as<typename T::value_type>(element); });
  } else if constexpr (Record<T>) {
    return record_from_json<T>(value);
  } else {
    static_assert(Record<T>, "no reader for this type");
  }
}

}  // namespace morvane::json

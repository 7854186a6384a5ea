// value_readers.h: reading one typed value out of a parsed JSON value, with the detail texts that
// argument errors carry: "invalid type: {found}, expected {wanted}" for a value of the wrong kind
// (null included) and "invalid value: {found}, expected {wanted}" for a whole number outside the
// type's range. A whole number is a JSON number without fraction and exponent: 3 is one, 3.0 and
// 3e0 are not. The readers keep no state and never change the value they read.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "json/type_names.h"

namespace morvane::json {

// {wanted} of the kinds that have no short type name.
inline constexpr const char* kWantString = "a string";
inline constexpr const char* kWantBool = "a boolean";
inline constexpr const char* kWantSequence = "a sequence";

std::string invalid_type_text(std::string_view found, std::string_view wanted);
std::string invalid_value_text(std::string_view found, std::string_view wanted);
// The invalid-type detail for `value` met where `wanted` was due.
CommandError invalid_type(const nlohmann::json& value, std::string_view wanted);

Result<int64_t> read_i64(const nlohmann::json& value);         // expected i64
Result<int32_t> read_i32(const nlohmann::json& value);         // expected i32
Result<uint32_t> read_u32(const nlohmann::json& value);        // expected u32
Result<uint64_t> read_u64(const nlohmann::json& value);        // expected u64
Result<uint8_t> read_u8(const nlohmann::json& value);          // expected u8
Result<double> read_f64(const nlohmann::json& value);          // any number; expected f64
Result<bool> read_bool(const nlohmann::json& value);           // expected a boolean
Result<std::string> read_string(const nlohmann::json& value);  // expected a string

// null reads as none; anything else as the plain reader above. (A missing key is the caller's.)
Result<std::optional<std::string>> read_opt_string(const nlohmann::json& value);
Result<std::optional<int64_t>> read_opt_i64(const nlohmann::json& value);
Result<std::optional<uint64_t>> read_opt_u64(const nlohmann::json& value);
Result<std::optional<double>> read_opt_f64(const nlohmann::json& value);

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

}  // namespace morvane::json

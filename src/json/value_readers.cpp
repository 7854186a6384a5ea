/*
 * Reads a whole number, double, boolean or string out of a parsed nlohmann value and builds the
 * error detail texts. An integer read takes the value's stored unsigned or signed form and hands
 * it to whole_as, which checks T's range. A number held as a float is refused with an invalid-type
 * text instead.
 */
#include "json/value_readers.h"

namespace morvane::json {
namespace {

using Kind = nlohmann::json::value_t;

// A whole number of a parsed value read into T.
template <class T>
Result<T> read_whole(const nlohmann::json& value) {
  // A value such as 3.0 or 3e0 is number_float, so it reaches invalid_type. For example, a wanted
  // i32 gives "invalid type: floating point `3.0`, expected i32".
  if (value.type() == Kind::number_unsigned) return whole_as<T>(value.get<uint64_t>());
  if (value.type() == Kind::number_integer) return whole_as<T>(value.get<int64_t>());
  return invalid_type(value, integer_type_name<T>());
}

}  // namespace

std::string invalid_type_text(std::string_view found, std::string_view wanted) {
  std::string out = "invalid type: ";
  out.append(found).append(", expected ").append(wanted);
  return out;
}

std::string invalid_value_text(std::string_view found, std::string_view wanted) {
  std::string out = "invalid value: ";
  out.append(found).append(", expected ").append(wanted);
  return out;
}

std::string missing_field_text(std::string_view key) {
  std::string out = "missing field `";
  out.append(key).append("`");
  return out;
}

// For example, length 1 and "struct Tx with 8 elements" give "invalid length 1, expected struct Tx
// with 8 elements".
std::string invalid_length_text(size_t length, std::string_view expectation) {
  std::string out = "invalid length " + std::to_string(length) + ", expected ";
  out.append(expectation);
  return out;
}

CommandError invalid_type(const nlohmann::json& value, std::string_view wanted) {
  return CommandError{invalid_type_text(describe_value(value), wanted)};
}

Result<int64_t> read_i64(const nlohmann::json& value) { return read_whole<int64_t>(value); }
Result<int32_t> read_i32(const nlohmann::json& value) { return read_whole<int32_t>(value); }
Result<uint32_t> read_u32(const nlohmann::json& value) { return read_whole<uint32_t>(value); }
Result<uint64_t> read_u64(const nlohmann::json& value) { return read_whole<uint64_t>(value); }
// For example, 300 fails with "invalid value: integer `300`, expected u8".
Result<uint8_t> read_u8(const nlohmann::json& value) { return read_whole<uint8_t>(value); }

Result<double> read_f64(const nlohmann::json& value) {
  // Integers are accepted too and convert to the nearest double, so a magnitude above 2^53 may
  // round.
  if (!value.is_number()) return invalid_type(value, kF64);
  return value.get<double>();
}

Result<bool> read_bool(const nlohmann::json& value) {
  if (!value.is_boolean()) return invalid_type(value, kWantBool);
  return value.get<bool>();
}

Result<std::string> read_string(const nlohmann::json& value) {
  if (!value.is_string()) return invalid_type(value, kWantString);
  return value.get<std::string>();
}

}  // namespace morvane::json

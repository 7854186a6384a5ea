#include "json/value_readers.h"

#include <limits>

namespace morvane::json {
namespace {

using Kind = nlohmann::json::value_t;

// A whole number within [min, max] of a signed or unsigned 64-bit range, read into T.
template <class T>
Result<T> read_whole(const nlohmann::json& value, const char* wanted) {
  constexpr int64_t kMin = static_cast<int64_t>(std::numeric_limits<T>::min());
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<T>::max());
  if (value.type() == Kind::number_unsigned) {
    uint64_t n = value.get<uint64_t>();
    if (n > kMax) return CommandError{invalid_value_text(describe_uint(n), wanted)};
    return static_cast<T>(n);
  }
  if (value.type() == Kind::number_integer) {
    int64_t n = value.get<int64_t>();
    if (n < kMin || (n >= 0 && static_cast<uint64_t>(n) > kMax))
      return CommandError{invalid_value_text(describe_int(n), wanted)};
    return static_cast<T>(n);
  }
  return invalid_type(value, wanted);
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

CommandError invalid_type(const nlohmann::json& value, std::string_view wanted) {
  return CommandError{invalid_type_text(describe_value(value), wanted)};
}

Result<int64_t> read_i64(const nlohmann::json& value) { return read_whole<int64_t>(value, kI64); }
Result<int32_t> read_i32(const nlohmann::json& value) { return read_whole<int32_t>(value, kI32); }
Result<uint32_t> read_u32(const nlohmann::json& value) { return read_whole<uint32_t>(value, kU32); }
Result<uint64_t> read_u64(const nlohmann::json& value) { return read_whole<uint64_t>(value, kU64); }
Result<uint8_t> read_u8(const nlohmann::json& value) { return read_whole<uint8_t>(value, kU8); }

Result<double> read_f64(const nlohmann::json& value) {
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

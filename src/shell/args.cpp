/*
 * Builds the rejection texts for command arguments, finds a value by key, and reads single JSON
 * values into scalar argument types. find_arg gives the raw value or a byte-payload detail. Each
 * reader either converts the value or returns a detail with the value's description and the wanted
 * type. read_arg wraps that detail in the full invalid-args text.
 */
#include "shell/args.h"

#include <limits>

#include "json/type_names.h"

namespace morvane::shell {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += detail;
  return text;
}

Result<const nlohmann::json*> find_arg(const framework::Payload& payload, std::string_view command,
                                       std::string_view key) {
  // A raw byte body has no keys, so every keyed read fails here instead of reporting the key as
  // absent.
  if (payload.is_raw_bytes) {
    std::string detail = "command ";
    detail += command;
    detail += " expected a value for key ";
    detail += key;
    detail += " but the IPC call used a bytes payload";
    return CommandError{std::move(detail)};
  }
  const nlohmann::json& object = payload.json;
  // A payload that is not an object, such as an array or null, has no members. Required keys then
  // fail as missing, and optional ones read as none.
  if (!object.is_object()) return static_cast<const nlohmann::json*>(nullptr);
  auto it = object.find(key);
  if (it == object.end()) return static_cast<const nlohmann::json*>(nullptr);
  // The pointer refers into the payload's JSON and is valid only while the payload lives.
  return &*it;
}

CommandError not_a_sequence(const nlohmann::json& value) {
  return CommandError{"invalid type: " + json::describe_value(value) + ", expected a sequence"};
}

namespace {

CommandError invalid_type(const nlohmann::json& value, std::string_view wanted) {
  std::string text = "invalid type: " + json::describe_value(value) + ", expected ";
  text += wanted;
  return CommandError{std::move(text)};
}

CommandError invalid_value(const nlohmann::json& value, std::string_view wanted) {
  std::string text = "invalid value: " + json::describe_value(value) + ", expected ";
  text += wanted;
  return CommandError{std::move(text)};
}

// A whole number (no fraction, no exponent) within [lo, hi]. nlohmann keeps non-negative whole
// numbers as unsigned and negative ones as signed; fractions and exponents are floats.
template <class T>
Result<T> read_whole(const nlohmann::json& value, const char* wanted) {
  // For uint8_t, 300 and -1 give an invalid value, and 2.0 gives an invalid type, because floats
  // fail both number checks.
  constexpr auto lo = std::numeric_limits<T>::min();
  constexpr auto hi = std::numeric_limits<T>::max();
  if (value.is_number_unsigned()) {
    uint64_t n = value.get<uint64_t>();
    if (n > static_cast<uint64_t>(hi)) return invalid_value(value, wanted);
    return static_cast<T>(n);
  }
  if (value.is_number_integer()) {
    int64_t n = value.get<int64_t>();
    // if constexpr keeps the signed comparison out of unsigned instantiations. There, casting the
    // uint64_t maximum to int64_t would wrap to -1.
    if constexpr (std::numeric_limits<T>::is_signed) {
      if (n < static_cast<int64_t>(lo) || n > static_cast<int64_t>(hi)) return invalid_value(value, wanted);
    } else {
      if (n < 0 || static_cast<uint64_t>(n) > static_cast<uint64_t>(hi)) return invalid_value(value, wanted);
    }
    return static_cast<T>(n);
  }
  return invalid_type(value, wanted);
}

}  // namespace

Result<std::string> ArgReader<std::string>::read(const nlohmann::json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

Result<int64_t> ArgReader<int64_t>::read(const nlohmann::json& value) { return read_whole<int64_t>(value, json::kI64); }
Result<uint32_t> ArgReader<uint32_t>::read(const nlohmann::json& value) {
  return read_whole<uint32_t>(value, json::kU32);
}
Result<uint64_t> ArgReader<uint64_t>::read(const nlohmann::json& value) {
  return read_whole<uint64_t>(value, json::kU64);
}
Result<uint8_t> ArgReader<uint8_t>::read(const nlohmann::json& value) { return read_whole<uint8_t>(value, json::kU8); }

Result<double> ArgReader<double>::read(const nlohmann::json& value) {
  // Any JSON number is accepted, whole or not; a whole number too large for a double converts to
  // the nearest double.
  if (!value.is_number()) return invalid_type(value, json::kF64);
  return value.get<double>();
}

Result<bool> ArgReader<bool>::read(const nlohmann::json& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

}  // namespace morvane::shell

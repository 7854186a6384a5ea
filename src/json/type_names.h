// type_names.h: the short names by which error texts name the number types, and the description
// of a found value ("integer `5`", "string \"x\"", "map") that "invalid type" texts carry. The
// argument readers (nlohmann values) and the stored-text reader (tokens) describe alike.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace morvane::json {

inline constexpr const char* kI64 = "i64";
inline constexpr const char* kI32 = "i32";
inline constexpr const char* kU32 = "u32";
inline constexpr const char* kU64 = "u64";  // counts
inline constexpr const char* kF64 = "f64";
inline constexpr const char* kU8 = "u8";  // bytes

// The short name of an integer type.
template <class T>
constexpr const char* integer_type_name() {
  if constexpr (std::is_same_v<T, int64_t>) {
    return kI64;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return kI32;
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return kU32;
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return kU64;
  } else {
    static_assert(std::is_same_v<T, uint8_t>, "no short name for this integer type");
    return kU8;
  }
}

// "null", "boolean `true`", "integer `5`", "floating point `2.5`", "string \"a\\tb\"", "sequence", "map".
std::string describe_value(const nlohmann::json& value);

// The same descriptions for a single token. Inside the quotes of a string, '"', '\\', tab, CR, LF
// and NUL become \" \\ \t \r \n \0; other characters that do not print become \u{hex}.
inline constexpr const char* kDescribeNull = "null";
inline constexpr const char* kDescribeSequence = "sequence";
inline constexpr const char* kDescribeMap = "map";
std::string describe_bool(bool value);
std::string describe_int(int64_t value);
std::string describe_uint(uint64_t value);
std::string describe_double(double value);
std::string describe_string(std::string_view text);

}  // namespace morvane::json

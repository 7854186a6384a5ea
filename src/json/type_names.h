// type_names.h: the short names by which error texts name the number types, and the description
// of a found value ("integer `5`", "string \"x\"", "map") that "invalid type" texts carry.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace morvane::json {

inline constexpr const char* kI64 = "i64";
inline constexpr const char* kI32 = "i32";
inline constexpr const char* kU32 = "u32";
inline constexpr const char* kU64 = "u64";  // counts
inline constexpr const char* kF64 = "f64";
inline constexpr const char* kU8 = "u8";    // bytes

// "null", "boolean `true`", "integer `5`", "floating point `2.5`", "string \"a\\tb\"", "sequence", "map".
std::string describe_value(const nlohmann::json& value);

}  // namespace morvane::json

// writer.h: the exact JSON text forms the native side writes. Compact: no white space anywhere.
// Strings escape only '"', '\\' and characters below U+0020; everything else is written as its
// UTF-8 bytes. Doubles take the shortest digits that read back exactly: 100.0, 0.05, 1e+16, 1e-6,
// -0.0; NaN and the infinities are null. Objects of parsed values come out in ascending byte
// order of their keys.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace morvane::json {

void write_string(std::string& out, std::string_view text);
void write_double(std::string& out, double value);
void write_int(std::string& out, int64_t value);
void write_uint(std::string& out, uint64_t value);
inline void write_bool(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void write_null(std::string& out) { out += "null"; }

// A whole parsed value, compact, with the double form above and keys in byte order. Neither this
// nor copy_value recurses: nesting depth costs memory, never stack.
void write_value(std::string& out, const nlohmann::json& value);
nlohmann::json copy_value(const nlohmann::json& value);

inline std::string string_text(std::string_view text) {
  std::string out;
  write_string(out, text);
  return out;
}
inline std::string double_text(double value) {
  std::string out;
  write_double(out, value);
  return out;
}
inline std::string value_text(const nlohmann::json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

}  // namespace morvane::json

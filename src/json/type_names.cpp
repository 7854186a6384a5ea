/*
 * Builds the texts that error messages use for a found value. Scalars show their value between
 * backticks, strings are quoted with escapes, and arrays, binaries and objects are named only by
 * kind. describe_value picks the describer by the nlohmann value's type, so parsed values and
 * single tokens read the same.
 */
#include "json/type_names.h"

#include "base/hex.h"
#include "base/utf8.h"
#include "json/writer.h"

namespace morvane::json {
namespace {

// Characters that would not show in an error text, or would hide or reorder what follows:
// controls, the soft hyphen, zero-width and bidirectional formatting marks, line and paragraph
// separators and the byte order mark.
bool prints(uint32_t cp) {
  // C0 controls, DEL and the C1 controls.
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
  switch (cp) {
    case 0x00AD:
    case 0x061C:
    case 0x180E:
    case 0xFEFF:
      return false;
    default:
      break;
  }
  if ((cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
      (cp >= 0xFFF9 && cp <= 0xFFFB))
    return false;
  return true;
}

}  // namespace

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }
std::string describe_int(int64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_uint(uint64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_double(double value) { return "floating point `" + double_text(value) + "`"; }

std::string describe_string(std::string_view text) {
  std::string out = "string \"";
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = 0xFFFD;
    // A byte that starts no valid sequence becomes one U+FFFD and the scan moves on by one byte.
    // For example, a lone 0xFF followed by "a" shows as the replacement character then "a".
    size_t len = utf8_sequence_length(text, i, &cp);
    if (len == 0) {
      cp = 0xFFFD;  // a byte that starts no character shows as the replacement character
      len = 1;
    }
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (prints(cp)) {
          append_utf8(out, cp);
        } else {
          std::string hex;
          for (uint32_t v = cp; v != 0 || hex.empty(); v >>= 4) hex.insert(hex.begin(), kLowerHexDigits[v & 0xF]);
          out += "\\u{" + hex + "}";
        }
    }
    i += len;
  }
  out += '"';
  return out;
}

std::string describe_value(const nlohmann::json& value) {
  using T = nlohmann::json::value_t;
  // discarded reads as null and binary as a sequence. Each enumerator returns inside the switch.
  switch (value.type()) {
    case T::null:
    case T::discarded:
      return kDescribeNull;
    case T::boolean:
      return describe_bool(value.get<bool>());
    case T::number_integer:
      return describe_int(value.get<int64_t>());
    case T::number_unsigned:
      return describe_uint(value.get<uint64_t>());
    case T::number_float:
      return describe_double(value.get<double>());
    case T::string:
      return describe_string(value.get_ref<const std::string&>());
    case T::array:
    case T::binary:
      return kDescribeSequence;
    case T::object:
      return kDescribeMap;
  }
  return kDescribeNull;
}

}  // namespace morvane::json

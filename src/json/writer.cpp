/*
 * Writes compact JSON text. Strings escape only what JSON requires, integers use to_chars, and
 * doubles are written as their shortest round-trip digits in fixed or exponent form. write_value
 * writes a whole nlohmann value and copy_value clones one, each walking the tree with an explicit
 * stack of open containers.
 */
#include "json/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/hex.h"

namespace morvane::json {

// Runs of characters that need no escape are appended whole: a description is mostly plain text.
void write_string(std::string& out, std::string_view text) {
  out += '"';
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up pass unchanged, so UTF-8 is copied as it stands. The plain run before
    // each escaped character is appended first.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kLowerHexDigits[c >> 4], kLowerHexDigits[c & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
  }
  // Appends the plain tail after the last escape, or the whole text when nothing needed escaping.
  out.append(text, plain);
  out += '"';
}

void write_double(std::string& out, double value) {
  // JSON has no NaN or infinity, so they are written as null.
  if (std::isnan(value) || std::isinf(value)) {
    out += "null";
    return;
  }
  // Zero keeps its sign and gets ".0", so it reads back as a floating point number.
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: "d.ddde±x".
  char sci[32];
  // Scientific to_chars without a precision gives the shortest digits that round-trip. For
  // example, 1234.5 gives "1.2345e+03", so digits is "12345", count is 5 and the exponent is 3.
  char* sci_end = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific).ptr;
  const char* e_pos = std::find(sci, sci_end, 'e');
  char digits[24];
  size_t count = 0;
  for (const char* p = sci; p != e_pos; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  int exponent = 0;
  // from_chars does not accept a leading '+', so the '+' is skipped.
  std::from_chars(e_pos + (e_pos[1] == '+' ? 2 : 1), sci_end, exponent);

  char text[48];
  char* at = text;
  auto put = [&](const char* from, size_t n) { at = std::copy_n(from, n, at); };
  if (value < 0) *at++ = '-';
  // Exponents from -5 to 15 are written in fixed form. 1234.5 gives int_len 4 < count 5, so it is
  // "1234.5". 1e15 is "1" with 15 zeros and ".0". 1.2e-4 is "0." with 3 zeros and "12". 1e16 and
  // 1.5e-7 fall to the exponent form "1e+16" and "1.5e-7".
  if (exponent >= -5 && exponent <= 15) {
    if (exponent >= 0) {
      size_t int_len = static_cast<size_t>(exponent) + 1;
      if (count <= int_len) {
        put(digits, count);
        at = std::fill_n(at, int_len - count, '0');
        put(".0", 2);
      } else {
        put(digits, int_len);
        *at++ = '.';
        put(digits + int_len, count - int_len);
      }
    } else {
      put("0.", 2);
      at = std::fill_n(at, -exponent - 1, '0');
      put(digits, count);
    }
  } else {
    *at++ = digits[0];
    if (count > 1) {
      *at++ = '.';
      put(digits + 1, count - 1);
    }
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    // The exponent is written without leading zeros, after its explicit sign.
    at = std::to_chars(at, text + sizeof text, std::abs(exponent)).ptr;
  }
  out.append(text, static_cast<size_t>(at - text));
}

void write_int(std::string& out, int64_t value) {
  char buf[24];
  // 24 bytes hold the 20 characters of INT64_MIN.
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void write_uint(std::string& out, uint64_t value) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

namespace {

using Kind = nlohmann::json::value_t;

// Writes a value that holds no other value; false (and nothing written) for arrays and objects.
bool write_scalar(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case Kind::null:
    case Kind::discarded:
      out += "null";
      return true;
    case Kind::boolean:
      write_bool(out, value.get<bool>());
      return true;
    case Kind::number_integer:
      write_int(out, value.get<int64_t>());
      return true;
    case Kind::number_unsigned:
      write_uint(out, value.get<uint64_t>());
      return true;
    case Kind::number_float:
      write_double(out, value.get<double>());
      return true;
    case Kind::string:
      write_string(out, value.get_ref<const std::string&>());
      return true;
    // A binary value is written as an array of its byte values.
    case Kind::binary: {
      out += '[';
      bool first = true;
      for (auto b : value.get_binary()) {
        if (!first) out += ',';
        first = false;
        write_uint(out, b);
      }
      out += ']';
      return true;
    }
    case Kind::array:
    case Kind::object:
      break;
  }
  return false;
}

}  // namespace

// With a stack of its own instead of recursion: a value nested a hundred thousand levels deep,
// as the front end may send it, costs memory, never the thread's stack.
void write_value(std::string& out, const nlohmann::json& root) {
  // Each open container remembers the next element to write and whether a comma is due before it.
  struct Open {
    const nlohmann::json* container;
    nlohmann::json::const_iterator next;
    bool first;
  };
  std::vector<Open> open;
  // A scalar is written at once. An array or object gets its opening bracket and waits on the
  // stack until its elements are written.
  auto start = [&](const nlohmann::json& value) {
    if (write_scalar(out, value)) return;
    out += value.is_array() ? '[' : '{';
    open.push_back(Open{&value, value.cbegin(), true});
  };
  start(root);
  while (!open.empty()) {
    Open& top = open.back();
    // An exhausted container is closed and popped, and its parent's next element follows.
    if (top.next == top.container->cend()) {
      out += top.container->is_array() ? ']' : '}';
      open.pop_back();
      continue;
    }
    if (!top.first) out += ',';
    top.first = false;
    auto it = top.next++;
    // nlohmann's object keeps its keys in a std::map, that is in ascending byte order.
    if (top.container->is_object()) {
      write_string(out, it.key());
      out += ':';
    }
    start(*it);  // may grow `open`: `top` is not used after this
  }
}

nlohmann::json copy_value(const nlohmann::json& root) {
  // shell copies a scalar whole but gives an empty array or object for a container, whose elements
  // are filled in later through the stack.
  auto shell = [](const nlohmann::json& value) {
    if (value.is_array()) return nlohmann::json::array();
    if (value.is_object()) return nlohmann::json::object();
    return value;
  };
  nlohmann::json copy = shell(root);
  struct Open {
    const nlohmann::json* from;
    nlohmann::json::const_iterator next;
    nlohmann::json* to;
  };
  std::vector<Open> open;
  // A scalar root is already complete as its shell.
  if (root.is_structured()) open.push_back(Open{&root, root.cbegin(), &copy});
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.from->cend()) {
      open.pop_back();
      continue;
    }
    auto it = top.next++;
    nlohmann::json* slot = nullptr;
    if (top.from->is_array()) {
      top.to->push_back(shell(*it));
      slot = &top.to->back();
    } else {
      // For an object the slot is the entry just assigned under the same key, so the copy keeps
      // the original's keys.
      slot = &((*top.to)[it.key()] = shell(*it));
    }
    // Depth first: the array that holds `slot` grows again only after its element is complete.
    if (it->is_structured()) open.push_back(Open{&*it, it->cbegin(), slot});
  }
  return copy;
}

}  // namespace morvane::json

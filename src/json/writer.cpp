#include "json/writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/hex.h"

namespace morvane::json {

void write_string(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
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
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kLowerHexDigits[c >> 4];
          out += kLowerHexDigits[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void write_double(std::string& out, double value) {
  if (std::isnan(value) || std::isinf(value)) {
    out += "null";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: "d.ddde±x".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits += c;
  int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

  if (value < 0) out += '-';
  if (exponent >= -5 && exponent <= 15) {
    if (exponent >= 0) {
      size_t int_len = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out.append(digits, 0, int_len);
        out += '.';
        out.append(digits, int_len);
      }
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    }
    return;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  out += std::to_string(std::abs(exponent));
}

void write_int(std::string& out, int64_t value) { out += std::to_string(value); }
void write_uint(std::string& out, uint64_t value) { out += std::to_string(value); }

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
  struct Open {
    const nlohmann::json* container;
    nlohmann::json::const_iterator next;
    bool first;
  };
  std::vector<Open> open;
  auto start = [&](const nlohmann::json& value) {
    if (write_scalar(out, value)) return;
    out += value.is_array() ? '[' : '{';
    open.push_back(Open{&value, value.cbegin(), true});
  };
  start(root);
  while (!open.empty()) {
    Open& top = open.back();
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
      slot = &((*top.to)[it.key()] = shell(*it));
    }
    // Depth first: the array that holds `slot` grows again only after its element is complete.
    if (it->is_structured()) open.push_back(Open{&*it, it->cbegin(), slot});
  }
  return copy;
}

}  // namespace morvane::json

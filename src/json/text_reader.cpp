/*
 * Implements the strict pull reader. peek skips white space and shows the next byte. The typed
 * readers check that byte before handing off to number, string or literal scanning. next_key,
 * take_colon, next_element and close_array walk objects and arrays one step at a time. Every
 * failure goes through fail, which derives line and column from the position; a later fail leaves
 * the first error in place. skip_value walks nested values with its own bracket stack.
 */
#include "json/text_reader.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "json/type_names.h"
#include "json/value_readers.h"

namespace morvane::json {

bool TextReader::fail(std::string message) {
  // Only the first failure is kept.
  if (error_) return false;
  size_t line = 1, line_start = 0;
  for (size_t k = 0; k < pos_ && k < text_.size(); ++k) {
    if (text_[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  error_ = JsonError{std::move(message), line, std::min(pos_, text_.size()) - line_start};
  return false;
}

bool TextReader::fail_peeked(std::string message) {
  // The looked-at byte counts as read. At the end of the text there is no byte to count, so pos_
  // stays.
  if (pos_ < text_.size()) ++pos_;
  return fail(std::move(message));
}

int TextReader::peek() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    // Returned as unsigned char so bytes above 0x7F stay positive and never equal kEnd.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
    ++pos_;
  }
  return kEnd;
}

std::string TextReader::describe(const Number& n) const {
  switch (n.kind) {
    case Number::Kind::kUnsigned:
      return describe_uint(n.u);
    case Number::Kind::kSigned:
      return describe_int(n.i);
    case Number::Kind::kFloat:
      break;
  }
  return describe_double(n.f);
}

bool TextReader::fail_with_type(const std::string& found, std::string_view wanted) {
  return fail(invalid_type_text(found, wanted));
}

bool TextReader::describe_next(std::string& found) {
  int c = peek();
  switch (c) {
    case kEnd:
      return fail_peeked("EOF while parsing a value");
    case 'n':
      take();
      found = kDescribeNull;
      return read_literal("ull");
    case 't':
      take();
      found = describe_bool(true);
      return read_literal("rue");
    case 'f':
      take();
      found = describe_bool(false);
      return read_literal("alse");
    case '"': {
      take();
      std::string text;
      if (!read_string_body(&text)) return false;
      found = describe_string(text);
      return true;
    }
    // Arrays and objects are skipped whole, leaving the reader after their closing bracket.
    case '[':
      found = kDescribeSequence;
      return skip_value();
    case '{':
      found = kDescribeMap;
      return skip_value();
    default:
      break;
  }
  // Anything else must start a number; read_number fails with "expected value" otherwise.
  Number n;
  if (!read_number(n)) return false;
  found = describe(n);
  return true;
}

bool TextReader::read_number(Number& out) {
  if (!starts_number(peek())) return fail_peeked("expected value");
  return scan_number(out, true);
}

bool TextReader::fail_invalid_type(std::string_view wanted) {
  // An array or object is not read: the failure's position is its opening bracket.
  int c = peek();
  // Brackets are not taken, so the failure points at them. A scalar is read first, so the position
  // follows its token. A syntax error met while reading it stands instead of the type error.
  if (c == '[') return fail_with_type(kDescribeSequence, wanted);
  if (c == '{') return fail_with_type(kDescribeMap, wanted);
  std::string found;
  return describe_next(found) && fail_with_type(found, wanted);
}

bool TextReader::read_i64(int64_t& out) {
  int c = peek();
  if (!starts_number(c)) return fail_invalid_type(kI64);
  Number n;
  if (!scan_number(n, true)) return false;
  if (n.kind == Number::Kind::kFloat) return fail_with_type(describe(n), kI64);
  // A negative number already fits as kSigned. An unsigned one above the signed maximum, such as
  // 9223372036854775808, is a value error, not a type error.
  if (n.kind == Number::Kind::kUnsigned && n.u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return fail(invalid_value_text(describe(n), kI64));
  out = n.kind == Number::Kind::kSigned ? n.i : static_cast<int64_t>(n.u);
  return true;
}

bool TextReader::read_u32(uint32_t& out) {
  int c = peek();
  if (!starts_number(c)) return fail_invalid_type(kU32);
  Number n;
  if (!scan_number(n, true)) return false;
  if (n.kind == Number::Kind::kFloat) return fail_with_type(describe(n), kU32);
  // "-0" scans as signed zero. Turning it into unsigned zero lets it read as 0 instead of failing
  // as negative.
  if (n.kind == Number::Kind::kSigned && n.i == 0) n = Number{Number::Kind::kUnsigned, 0, 0, 0};  // "-0"
  if (n.kind == Number::Kind::kSigned || n.u > std::numeric_limits<uint32_t>::max())
    return fail(invalid_value_text(describe(n), kU32));
  out = static_cast<uint32_t>(n.u);
  return true;
}

bool TextReader::read_f64(double& out) {
  int c = peek();
  if (!starts_number(c)) return fail_invalid_type(kF64);
  Number n;
  if (!scan_number(n, true)) return false;
  // Whole numbers are accepted and converted to double.
  out = n.kind == Number::Kind::kUnsigned ? static_cast<double>(n.u)
        : n.kind == Number::Kind::kSigned ? static_cast<double>(n.i)
                                          : n.f;
  return true;
}

bool TextReader::read_bool(bool& out) {
  int c = peek();
  if (c == 't' || c == 'f') {
    take();
    if (!read_literal(c == 't' ? "rue" : "alse")) return false;
    out = c == 't';
    return true;
  }
  return fail_invalid_type(kWantBool);
}

bool TextReader::read_string(std::string& out) {
  if (peek() != '"') return fail_invalid_type(kWantString);
  take();
  // Cleared before the body is read into it.
  out.clear();
  return read_string_body(&out);
}

bool TextReader::read_opt_string(std::optional<std::string>& out) {
  // Only a leading n is taken as null; anything else must be a string.
  if (peek() == 'n') {
    take();
    if (!read_literal("ull")) return false;
    out.reset();
    return true;
  }
  std::string text;
  if (!read_string(text)) return false;
  out = std::move(text);
  return true;
}

bool TextReader::skip_scalar() {
  int c = peek();
  switch (c) {
    case kEnd:
      return fail_peeked("EOF while parsing a value");
    case '"':
      take();
      return read_string_body(nullptr);
    case 'n':
      take();
      return read_literal("ull");
    case 't':
      take();
      return read_literal("rue");
    case 'f':
      take();
      return read_literal("alse");
    default:
      break;
  }
  if (!starts_number(c)) return fail_peeked("expected value");
  Number ignored;
  return scan_number(ignored, /*convert=*/false);
}

bool TextReader::skip_value() {
  // Example "[1,{"a":2}]". The "[" pushes '[' and 1 completes. The comma gives more, so the loop
  // continues. The "{" with key a pushes '{', and 2 completes. The "}" pops '{', the "]" pops '[',
  // and the empty stack returns true.
  std::vector<char> open;  // the brackets of the containers around the current value
  std::string key;
  for (;;) {
    int c = peek();
    bool more = false;
    if (c == '{') {
      take();
      // An empty {} or [] pushes nothing. more stays false, so it counts as a completed value
      // below.
      if (!next_key(true, more, key) || (more && !take_colon())) return false;
      if (more) open.push_back('{');
    } else if (c == '[') {
      take();
      if (!next_element(true, more)) return false;
      if (more) open.push_back('[');
    } else if (!skip_scalar()) {
      return false;
    }
    if (more) continue;  // a container was opened: its first value is due
    // A value is complete: close the containers that end here, until one holds another value.
    while (!more) {
      if (open.empty()) return true;
      if (open.back() == '[') {
        if (!next_element(false, more)) return false;
      } else if (!next_key(false, more, key) || (more && !take_colon())) {
        return false;
      }
      // The container closed; the one around it must now take its own separator or closing
      // bracket.
      if (!more) open.pop_back();
    }
  }
}

bool TextReader::next_key(bool first, bool& more, std::string& key) {
  int c = peek();
  if (c == '}') {
    take();
    more = false;
    return true;
  }
  if (c == kEnd) return fail_peeked("EOF while parsing an object");
  // After the first member a comma is required. A comma followed by "}" fails as a trailing comma.
  if (!first) {
    if (c != ',') return fail_peeked("expected `,` or `}`");
    take();
    c = peek();
    if (c == '}') return fail_peeked("trailing comma");
    if (c == kEnd) return fail_peeked("EOF while parsing a value");
  }
  if (c != '"') return fail_peeked("key must be a string");
  take();
  key.clear();
  more = true;
  return read_string_body(&key);
}

bool TextReader::take_colon() {
  int c = peek();
  if (c == ':') {
    take();
    return true;
  }
  return fail_peeked(c == kEnd ? "EOF while parsing an object" : "expected `:`");
}

bool TextReader::next_element(bool first, bool& more) {
  int c = peek();
  if (c == ']') {
    take();
    more = false;
    return true;
  }
  if (c == kEnd) return fail_peeked("EOF while parsing a list");
  // Same separator rules as next_key, with "]" in place of "}".
  if (!first) {
    if (c != ',') return fail_peeked("expected `,` or `]`");
    take();
    c = peek();
    if (c == ']') return fail_peeked("trailing comma");
    if (c == kEnd) return fail_peeked("EOF while parsing a value");
  }
  more = true;
  return true;
}

bool TextReader::close_array() {
  int c = peek();
  if (c == ']') {
    take();
    return true;
  }
  // Used after a record's array form has read every field. For "[1,2,3]" read as a two-field
  // record, the comma is taken and "3" fails as trailing characters. "[1,2,]" fails as a trailing
  // comma.
  if (c == ',') {
    take();
    c = peek();
    if (c == ']') return fail_peeked("trailing comma");
  }
  return fail_peeked(c == kEnd ? "EOF while parsing a list" : "trailing characters");
}

// Succeeds only when nothing but white space remains.
bool TextReader::finish() { return peek() == kEnd || fail_peeked("trailing characters"); }

}  // namespace morvane::json

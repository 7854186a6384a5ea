// The token scanners of TextReader: literals, numbers and strings with their escapes.
#include <algorithm>
#include <charconv>
#include <limits>

#include "base/hex.h"
#include "base/utf8.h"
#include "json/text_reader.h"

namespace morvane::json {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Whether a number token that from_chars found out of range is too large for a double rather
// than too small (from_chars reports both alike): its first significant digit stands at a
// positive decimal exponent.
bool too_large(std::string_view token) {
  // The decimal exponent is read from the digits after the e. It stops growing once it reaches
  // 10^9, so a run of thousands of exponent digits cannot overflow int64. Any '-' after the e
  // makes it negative.
  size_t mantissa_end = token.find_first_of("eE");
  std::string_view mantissa = token.substr(0, mantissa_end);
  int64_t exponent = 0;
  if (mantissa_end != std::string_view::npos) {
    for (char c : token.substr(mantissa_end + 1))
      if (is_digit(c) && exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
    if (token.find('-', mantissa_end) != std::string_view::npos) exponent = -exponent;
  }
  // Without a '.', point is the mantissa's length, so every mantissa digit counts as a whole
  // digit.
  size_t point = std::min(mantissa.find('.'), mantissa.size());
  size_t first = mantissa.find_first_of("123456789");
  // A mantissa of zeros only is zero and never too large, so the caller turns it into a signed
  // zero.
  if (first == std::string_view::npos) return false;
  // lead is the decimal exponent of the first significant digit, and a leading '-' is skipped by
  // find_first_of. For example, "123.4e400" has first 0 and point 3, so lead 2 + 400 > 0 is too
  // large. "0.005e-400" has first 4 and point 1, so lead -3 - 400 < 0 is too small.
  int64_t lead = first < point ? static_cast<int64_t>(point - first) - 1 : -static_cast<int64_t>(first - point);
  return lead + exponent > 0;
}

}  // namespace

// Each character of `rest` must follow in order at pos_. Running out of text and meeting a
// different character fail with different texts, and pos_ has already moved past a mismatched
// character when fail is called.
bool TextReader::read_literal(std::string_view rest) {
  for (char expected : rest) {
    if (pos_ >= text_.size()) return fail("EOF while parsing a value");
    if (text_[pos_++] != expected) return fail("expected ident");
  }
  return true;
}

// Follows the JSON number grammar: an optional '-', then either a lone '0' or digits, an optional
// fraction and an optional exponent. "01", "1." and "1e" are refused. With convert false it only
// advances pos_, except under SkippedNumbers::kRange when the number may be too large, so the
// range error still shows.
bool TextReader::scan_number(Number& out, bool convert) {
  const size_t start = pos_;
  // At the end of the text at() yields kEnd instead of reading past it, so every check below stays
  // inside text_.
  auto at = [&]() -> int { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : kEnd; };
  const bool negative = at() == '-';
  if (negative) ++pos_;
  if (at() == '0') {
    ++pos_;
    if (is_digit(at())) return fail_peeked("invalid number");
  } else if (is_digit(at())) {
    while (is_digit(at())) ++pos_;
  } else {
    return fail_peeked("invalid number");
  }
  // whole_digits counts only the integer part without its sign: "-123.5" gives 3 and "-0" gives 1.
  const size_t whole_digits = pos_ - start - (negative ? 1 : 0);
  bool is_float = false;
  bool has_exponent = false;
  if (at() == '.') {
    ++pos_;
    if (at() == kEnd) return fail("EOF while parsing a value");
    if (!is_digit(at())) return fail_peeked("invalid number");
    while (is_digit(at())) ++pos_;
    is_float = true;
  }
  if (at() == 'e' || at() == 'E') {
    ++pos_;
    if (at() == '+' || at() == '-') ++pos_;
    if (at() == kEnd) return fail("EOF while parsing a value");
    if (!is_digit(at())) return fail_peeked("invalid number");
    while (is_digit(at())) ++pos_;
    is_float = true;
    has_exponent = true;
  }
  // Without an exponent only a number of more than 308 whole digits is beyond every double.
  const bool may_overflow = has_exponent || whole_digits > 308;
  if (!convert && !(skipped_numbers_ == SkippedNumbers::kRange && may_overflow)) return true;

  std::string_view token = text_.substr(start, pos_ - start);
  if (!is_float) {
    // Whole numbers beyond 64 bits are read as doubles, like any other number.
    uint64_t magnitude = 0;
    auto digits = token.substr(negative ? 1 : 0);
    // More than 20 digits, or a magnitude above 2^64-1, leaves ec set, so the token falls through
    // to the double path.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec == std::errc() && end == digits.data() + digits.size()) {
      if (!negative) {
        out = Number{Number::Kind::kUnsigned, magnitude, 0, 0};
        return true;
      }
      // The magnitude may be as large as 2^63. 0 - magnitude wraps in uint64 and converts back
      // modularly, so "-9223372036854775808" becomes INT64_MIN. Anything larger falls through to
      // the double path.
      if (magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) {
        out = Number{Number::Kind::kSigned, 0, static_cast<int64_t>(0 - magnitude), 0};
        return true;
      }
    }
  }
  double value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars reports overflow and underflow alike. too_large tells them apart, and an underflow
  // keeps the sign as -0.0 or 0.0.
  if (ec == std::errc::result_out_of_range) {
    if (too_large(token)) return fail("number out of range");
    value = negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || end != token.data() + token.size()) {
    return fail("invalid number");
  }
  out = Number{Number::Kind::kFloat, 0, 0, value};
  return true;
}

// The four hex digits build the value from its most significant digit down, so "00e9" gives 0xE9.
bool TextReader::read_hex4(uint32_t& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (pos_ >= text_.size()) return fail("EOF while parsing a string");
    int digit = hex_digit_value(text_[pos_++]);
    if (digit < 0) return fail("invalid escape");
    out = (out << 4) | static_cast<uint32_t>(digit);
  }
  return true;
}

// Reads up to and including the closing quote. Plain ASCII is appended in whole runs, valid UTF-8
// sequences are copied unchanged and escapes are decoded. With `out` null the same checks run and
// nothing is stored.
bool TextReader::read_string_body(std::string* out) {
  for (;;) {
    size_t run = pos_;
    while (run < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[run]);
      // A run stops at a quote, a backslash, a raw control character or any non-ASCII byte; each
      // of these needs its own handling below.
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++run;
    }
    if (out) out->append(text_.substr(pos_, run - pos_));
    pos_ = run;
    if (pos_ >= text_.size()) return fail("EOF while parsing a string");
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      ++pos_;
      return true;
    }
    // JSON forbids unescaped characters below 0x20 inside a string.
    if (c < 0x20) return fail_peeked("control character (\\u0000-\\u001F) found while parsing a string");
    if (c >= 0x80) {
      size_t len = utf8_sequence_length(text_, pos_);
      if (len == 0) return fail_peeked("invalid unicode code point");
      if (out) out->append(text_.substr(pos_, len));
      pos_ += len;
      continue;
    }
    ++pos_;  // the backslash
    if (pos_ >= text_.size()) return fail("EOF while parsing a string");
    char escape = text_[pos_++];
    char plain = 0;
    switch (escape) {
      case '"':
        plain = '"';
        break;
      case '\\':
        plain = '\\';
        break;
      case '/':
        plain = '/';
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 'u':
        break;
      default:
        return fail("invalid escape");
    }
    if (escape != 'u') {
      if (out) *out += plain;
      continue;
    }
    uint32_t cp = 0;
    if (!read_hex4(cp)) return false;
    // A trailing surrogate with no leading one before it is refused.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("invalid unicode code point");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
        if (pos_ < text_.size()) ++pos_;
        return fail("unexpected end of hex escape");
      }
      pos_ += 2;
      uint32_t low = 0;
      if (!read_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    if (out) append_utf8(*out, cp);
  }
}

}  // namespace morvane::json

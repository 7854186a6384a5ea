// text_reader.h: a strict pull reader over a JSON text (RFC 8259: no comments, no trailing commas,
// no leading zeros, no NaN, lower-case literals), for reading records straight out of stored text
// without building a tree. Callers ask for the value they expect next; the first failure is kept
// with its position and every later call returns false. Unknown values are skipped without
// recursion, so nesting depth costs memory, never stack.
//
// Positions: a failure met at a byte that the reader looked at counts that byte as read; a value
// of the wrong kind counts a scalar token as read and an opening bracket as not read.
// One reader per text and thread; the text must outlive the reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "json/json_error.h"

namespace morvane::json {

class TextReader {
 public:
  static constexpr int kEnd = -1;

  // What a skipped number is checked for: its syntax only, or also that a double can hold it, as
  // a JSON parser that builds the value would insist.
  enum class SkippedNumbers { kSyntax, kRange };

  explicit TextReader(std::string_view text, SkippedNumbers skipped = SkippedNumbers::kSyntax)
      : text_(text), skipped_numbers_(skipped) {}

  bool failed() const { return error_.has_value(); }
  const JsonError& error() const { return *error_; }

  // Record a failure at the bytes read so far, or counting the next byte too. Return false.
  bool fail(std::string message);
  bool fail_peeked(std::string message);

  // Skips white space (space, tab, line feed, carriage return) and returns the next byte
  // without taking it, or kEnd.
  int peek();
  void take() { ++pos_; }

  // One value of the given kind, leading white space skipped. Anything else fails with
  // "invalid type: {found}, expected {wanted}" (or a syntax error met while reading it).
  bool read_i64(int64_t& out);   // whole numbers in the signed 64-bit range
  bool read_u32(uint32_t& out);  // whole numbers from 0 to 4294967295
  bool read_f64(double& out);    // any number
  bool read_bool(bool& out);
  bool read_string(std::string& out);
  bool read_opt_string(std::optional<std::string>& out);  // null is none

  // Reads whatever value comes next, checking only its syntax, and drops it.
  bool skip_value();

  // A number as a parsed value holds it: a whole number that fits 64 bits as unsigned (or signed
  // when negative), every other number as a double.
  struct Number {
    enum class Kind { kUnsigned, kSigned, kFloat } kind = Kind::kUnsigned;
    uint64_t u = 0;
    int64_t i = 0;
    double f = 0;
    double as_double() const {
      return kind == Kind::kUnsigned ? static_cast<double>(u) : kind == Kind::kSigned ? static_cast<double>(i) : f;
    }
  };
  static bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }
  // The number that comes next (its first byte must start one).
  bool read_number(Number& out);

  // Reads the next value, whatever its kind, and describes it as the invalid-type texts do
  // ("integer `5`", "string \"x\"", "map"); an array or an object is skipped whole. Fails only
  // on a syntax error.
  bool describe_next(std::string& found);

  // The offset of the next byte to read; after peek(), where the next value starts.
  size_t position() const { return pos_; }

  // Reads the value that stands where `wanted` was due and fails with its description.
  bool fail_invalid_type(std::string_view wanted);

  // Object entries, after its "{" was taken: the next key (the ":" not yet taken), or `more`
  // false once the closing "}" is taken. `first` is true for the first call of an object.
  bool next_key(bool first, bool& more, std::string& key);
  bool take_colon();
  // After an object's "{" was taken: calls visit(key) for each member, the reader standing before
  // the member's value, which visit must read. False on a syntax error or when visit returns false.
  template <class Visit>
  bool for_each_member(Visit&& visit) {
    std::string key;
    for (bool first = true;; first = false) {
      bool more = false;
      if (!next_key(first, more, key)) return false;
      if (!more) return true;
      if (!take_colon() || !visit(std::as_const(key))) return false;
    }
  }

  // Array elements, after its "[" was taken: `more` true with the element next, or false once the
  // closing "]" is taken.
  bool next_element(bool first, bool& more);
  // After the last element that the array may hold: the closing "]" must follow.
  bool close_array();

  // The end of the whole text: only white space may remain.
  bool finish();

 private:
  bool scan_number(Number& out, bool convert);
  bool read_string_body(std::string* out);  // after the opening quote; out null when skipping
  bool read_hex4(uint32_t& out);
  bool read_literal(std::string_view rest);  // after its first letter
  bool skip_scalar();
  std::string describe(const Number& n) const;
  bool fail_with_type(const std::string& found, std::string_view wanted);

  std::string_view text_;
  SkippedNumbers skipped_numbers_;
  size_t pos_ = 0;
  std::optional<JsonError> error_;
};

}  // namespace morvane::json

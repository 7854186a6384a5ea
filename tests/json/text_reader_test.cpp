/*
 * Tests TextReader, which reads JSON straight from text, by running one read on each case's text,
 * then finish(), and comparing the value shown or the error text. The table first checks syntax
 * through skip_value, whose errors carry a message, a line and a column. It then checks the typed
 * reads, whose messages name what was found and which type was expected. Separate tests check that
 * skipping 100000 levels of nesting finishes, that a reader keeps its first error, and that the
 * kRange option makes skip_value refuse numbers no double can hold.
 */
#include "json/text_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "json/writer.h"

namespace morvane::json {
namespace {

// Reads one value with `read` and then the end of the text; "ok" or the error's display text.
using Read = std::function<bool(TextReader&, std::string&)>;
// Gives back "ok" when the read leaves shown empty, the value's text when it sets it, and
// json_error_text of the reader's error when either step fails; finish() is what catches text left
// after the value, as in "{} x".
std::string run(std::string_view text, const Read& read) {
  TextReader in(text);
  std::string shown;
  // The || short-circuits, so finish() runs only after a successful read and the error shown is
  // from whichever step failed first.
  if (!read(in, shown) || !in.finish()) return json_error_text(in.error());
  return shown.empty() ? "ok" : shown;
}

// skip_value checks a value's syntax without keeping it, so it leaves shown empty and a passing
// case shows "ok".
const Read kSkip = [](TextReader& in, std::string&) { return in.skip_value(); };
// Each typed reader uses the comma expression (shown = ..., true) to set shown only after the read
// succeeded and then yield true; on failure shown stays empty and run reports the error.
const Read kI64 = [](TextReader& in, std::string& shown) {
  int64_t v = 0;
  return in.read_i64(v) && (shown = std::to_string(v), true);
};
const Read kU32 = [](TextReader& in, std::string& shown) {
  uint32_t v = 0;
  return in.read_u32(v) && (shown = std::to_string(v), true);
};
const Read kF64 = [](TextReader& in, std::string& shown) {
  double v = 0;
  // Shown through double_text, so integral values print with ".0", as the f64_integer row expects
  // "5.0" for input 5.
  return in.read_f64(v) && (shown = double_text(v), true);
};
const Read kBool = [](TextReader& in, std::string& shown) {
  bool v = false;
  return in.read_bool(v) && (shown = v ? "true" : "false", true);
};
const Read kString = [](TextReader& in, std::string& shown) {
  std::string v;
  return in.read_string(v) && (shown = string_text(v), true);
};
const Read kOptString = [](TextReader& in, std::string& shown) {
  std::optional<std::string> v;
  // A JSON null gives an empty optional, shown as "none" so it cannot be confused with a string,
  // which string_text always shows in quotes.
  return in.read_opt_string(v) && (shown = v ? string_text(*v) : "none", true);
};

struct ReaderCase {
  const char* name;
  // A reference, not a copy: it binds to one of the Read constants above, which are defined
  // earlier in this file and so are initialized before the table.
  const Read& read;
  std::string text;
  const char* expected;
};

const ReaderCase kReaderCases[] = {
    // syntax, through skipping
    {"empty_text", kSkip, "", "EOF while parsing a value at line 1 column 0"},
    {"only_white_space", kSkip, " \t\r\n", "EOF while parsing a value at line 2 column 0"},
    {"byte_order_mark", kSkip, "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {"nested_values", kSkip, R"( {"a":[1,-2.5e3,true,false,null,"x\u00e4\n"],"b":{},"c":[]} )", "ok"},
    {"trailing_white_space", kSkip, "{} \n\t\r", "ok"},
    {"trailing_characters", kSkip, "{} x", "trailing characters at line 1 column 4"},
    {"second_value", kSkip, "1 2", "trailing characters at line 1 column 3"},
    {"comment", kSkip, "[1 /* c */]", "expected `,` or `]` at line 1 column 4"},
    {"single_quotes", kSkip, "'a'", "expected value at line 1 column 1"},
    {"array_trailing_comma", kSkip, "[1,]", "trailing comma at line 1 column 4"},
    {"object_trailing_comma", kSkip, R"({"a":1,})", "trailing comma at line 1 column 8"},
    {"array_missing_comma", kSkip, "[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"object_missing_comma", kSkip, R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
    {"missing_colon", kSkip, R"({"a" 1})", "expected `:` at line 1 column 6"},
    {"key_not_string", kSkip, "{1:2}", "key must be a string at line 1 column 2"},
    {"eof_in_object", kSkip, R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
    {"eof_after_object_comma", kSkip, R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
    {"eof_after_open_brace", kSkip, "{", "EOF while parsing an object at line 1 column 1"},
    {"eof_before_colon", kSkip, R"({"a")", "EOF while parsing an object at line 1 column 4"},
    {"eof_in_list", kSkip, "[1", "EOF while parsing a list at line 1 column 2"},
    {"eof_after_list_comma", kSkip, "[1,", "EOF while parsing a value at line 1 column 3"},
    {"eof_in_string", kSkip, R"("abc)", "EOF while parsing a string at line 1 column 4"},
    {"leading_zero", kSkip, "01", "invalid number at line 1 column 2"},
    {"lone_minus", kSkip, "-", "invalid number at line 1 column 1"},
    {"plus_sign", kSkip, "+1", "expected value at line 1 column 1"},
    {"point_without_digits", kSkip, "1.e5", "invalid number at line 1 column 3"},
    {"exponent_without_digits", kSkip, "1e+", "EOF while parsing a value at line 1 column 3"},
    {"nan_literal", kSkip, "NaN", "expected value at line 1 column 1"},
    {"infinity_literal", kSkip, "-Infinity", "invalid number at line 1 column 2"},
    {"upper_case_literal", kSkip, "True", "expected value at line 1 column 1"},
    {"misspelt_literal", kSkip, "nul1", "expected ident at line 1 column 4"},
    {"cut_literal", kSkip, "tru", "EOF while parsing a value at line 1 column 3"},
    {"invalid_escape", kSkip, R"("\x")", "invalid escape at line 1 column 3"},
    {"bad_hex_escape", kSkip, R"("\u12g4")", "invalid escape at line 1 column 6"},
    {"raw_control_character", kSkip, "\"a\tb\"",
     "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"lone_trailing_surrogate", kSkip, R"("\udc00")", "invalid unicode code point at line 1 column 7"},
    {"leading_surrogate_alone", kSkip, R"("\ud800x")", "unexpected end of hex escape at line 1 column 8"},
    {"leading_surrogate_bad_pair", kSkip, R"("\ud800\u0041")",
     "lone leading surrogate in hex escape at line 1 column 13"},
    {"invalid_utf8_in_string", kSkip, "\"a\xFF\"", "invalid unicode code point at line 1 column 3"},
    {"skipped_huge_number_is_syntax_only", kSkip, "[1e400]", "ok"},
    {"position_on_later_line", kSkip, "[\n  1,\n  2 x]", "expected `,` or `]` at line 3 column 5"},
    // typed values
    {"i64_min", kI64, "-9223372036854775808", "-9223372036854775808"},
    {"i64_negative_zero", kI64, "-0", "0"},
    {"i64_above_max", kI64, "9223372036854775808",
     "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
    {"i64_below_min_is_float", kI64, "-9223372036854775809",
     "invalid type: floating point `-9.223372036854776e+18`, expected i64 at line 1 column 20"},
    {"i64_beyond_u64_is_float", kI64, "18446744073709551616",
     "invalid type: floating point `1.8446744073709552e+19`, expected i64 at line 1 column 20"},
    {"i64_fraction", kI64, "1.0", "invalid type: floating point `1.0`, expected i64 at line 1 column 3"},
    {"i64_exponent", kI64, "1e2", "invalid type: floating point `100.0`, expected i64 at line 1 column 3"},
    {"i64_string", kI64, R"( "7")", "invalid type: string \"7\", expected i64 at line 1 column 4"},
    {"i64_array_not_read", kI64, " [1]", "invalid type: sequence, expected i64 at line 1 column 1"},
    {"i64_object_not_read", kI64, "{}", "invalid type: map, expected i64 at line 1 column 0"},
    {"i64_bad_literal", kI64, "nulL", "expected ident at line 1 column 4"},
    {"i64_not_a_value", kI64, "@", "expected value at line 1 column 1"},
    {"u32_max", kU32, "4294967295", "4294967295"},
    {"u32_above_max", kU32, "4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
    {"u32_negative", kU32, "-1", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
    {"u32_beyond_64_bits", kU32, "99999999999999999999",
     "invalid type: floating point `1e+20`, expected u32 at line 1 column 20"},
    {"f64_integer", kF64, "5", "5.0"},
    {"f64_negative_integer", kF64, "-5", "-5.0"},
    {"f64_big_integer", kF64, "18446744073709551616", "1.8446744073709552e+19"},
    {"f64_exponent", kF64, "2.5E-3", "0.0025"},
    {"f64_out_of_range", kF64, "1e400", "number out of range at line 1 column 5"},
    {"f64_long_mantissa_out_of_range", kF64, "-0.00001e99999", "number out of range at line 1 column 14"},
    {"f64_underflow_is_zero", kF64, "1e-400", "0.0"},
    {"f64_smallest_subnormal", kF64, "5e-324", "5e-324"},
    {"f64_null", kF64, "null", "invalid type: null, expected f64 at line 1 column 4"},
    {"bool_true", kBool, "true", "true"},
    {"bool_integer", kBool, "1", "invalid type: integer `1`, expected a boolean at line 1 column 1"},
    {"string_escapes", kString, R"("\"\\\/\b\f\n\r\t\u00e4\ud83d\ude00")",
     "\"\\\"\\\\/\\b\\f\\n\\r\\t\xC3\xA4\xF0\x9F\x98\x80\""},
    {"string_escaped_nul", kString, R"("a\u0000b")", "\"a\\u0000b\""},
    {"string_null", kString, "null", "invalid type: null, expected a string at line 1 column 4"},
    {"string_false", kString, "false", "invalid type: boolean `false`, expected a string at line 1 column 5"},
    {"opt_string_null", kOptString, "null", "none"},
    {"opt_string_text", kOptString, R"("x")", "\"x\""},
    {"opt_string_number", kOptString, "5", "invalid type: integer `5`, expected a string at line 1 column 1"},
};

class Reader : public testing::TestWithParam<ReaderCase> {};
// Each row builds a fresh TextReader inside run, so no state carries over between cases.
TEST_P(Reader, MatchesTable) { EXPECT_EQ(run(GetParam().text, GetParam().read), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(All, Reader, testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, SkipsDeepNestingWithoutRecursion) {
  // The nesting is 100000 levels deep for arrays and then for objects, and both must skip to the
  // end and report ok.
  constexpr size_t kDepth = 100'000;
  std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_EQ(run(arrays, kSkip), "ok");
  std::string objects;
  for (size_t i = 0; i < kDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(kDepth, '}');
  EXPECT_EQ(run(objects, kSkip), "ok");
  EXPECT_EQ(run(std::string(kDepth, '[') + std::string(kDepth - 1, ']'), kSkip),
            "EOF while parsing a list at line 1 column " + std::to_string(2 * kDepth - 1));
}

TEST(Reader, KeepsTheFirstFailure) {
  TextReader in("x");
  EXPECT_FALSE(in.skip_value());
  // fail("later") returns false but does not replace the stored error, so error() still reports
  // the first failure.
  EXPECT_FALSE(in.fail("later"));
  EXPECT_EQ(in.error(), (JsonError{"expected value", 1, 1}));
}

// As a parser that builds the value: a skipped number that no double holds is refused.
TEST(TextReaderSkip, CanRefuseNumbersBeyondEveryDouble) {
  auto skip = [](const std::string& text) {
    // kRange makes skip_value check that each skipped number fits a double, which the default skip
    // does not: "[1e400]" passes in the table but fails here at column 6, after its last digit.
    TextReader in(text, TextReader::SkippedNumbers::kRange);
    return in.skip_value() && in.finish() ? std::string("ok") : json_error_text(in.error());
  };
  EXPECT_EQ(skip("[1e400]"), "number out of range at line 1 column 6");
  EXPECT_EQ(skip(R"({"a":[-1.5e309]})"), "number out of range at line 1 column 14");
  // A 1 followed by 309 zeros is 1e309, above the largest double; the error comes at column 311,
  // after the [ and 310 digits.
  EXPECT_EQ(skip("[1" + std::string(309, '0') + "]"), "number out of range at line 1 column 311");
  // With 308 zeros the number is 1e308, which fits; 1e-400 and -0.0 also pass, so only overflow is
  // refused and an underflow just becomes zero.
  EXPECT_EQ(skip("[1" + std::string(308, '0') + ",1e308,1e-400,-0.0,123.456]"), "ok");
}

}  // namespace
}  // namespace morvane::json

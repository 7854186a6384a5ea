/*
 * Tests the low-level writers that append JSON text to a std::string: integers, doubles, strings
 * and whole nlohmann::json values. Doubles use the shortest digits that read back to the same
 * value, with ".0" on integral plain values, and null for NaN and infinities. A table and a
 * randomized test both check the digits and the form. Strings escape only quotes, backslashes and
 * bytes below 0x20, and value_text writes object keys in sorted order.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace morvane::json {
namespace {

struct DoubleCase {
  const char* name;
  double in;
  const char* out;
};
// The form switches by decimal exponent: 1e15 is still plain and prints sixteen digits with ".0",
// while 1e16 becomes "1e+16"; 1e-5 is "0.00001" but 1e-6 is "1e-6". Exponents carry a "+" when
// positive and have no leading zeros.
const DoubleCase kDoubleCases[] = {
    {"integral_keeps_point", 100.0, "100.0"},
    {"fraction", 12.5, "12.5"},
    {"tenth", 0.1, "0.1"},
    {"largest_plain", 1e15, "1000000000000000.0"},
    {"large_uses_exponent", 1e16, "1e+16"},
    {"smallest_plain", 1e-5, "0.00001"},
    {"small_uses_exponent", 1e-6, "1e-6"},
    {"small_with_digits", 1.5e-7, "1.5e-7"},
    {"large_with_digits", 2.5e20, "2.5e+20"},
    {"hundredths", 0.05, "0.05"},
    {"zero", 0.0, "0.0"},
    {"negative_zero", -0.0, "-0.0"},
    {"negative", -850.25, "-850.25"},
    {"nan_is_null", NAN, "null"},
    {"infinity_is_null", INFINITY, "null"},
    {"negative_infinity_is_null", -INFINITY, "null"},
    {"shortest_roundtrip", 0.30000000000000004, "0.30000000000000004"},
    {"just_below_the_exponent_form", 9999999999999998.0, "9999999999999998.0"},
    {"fraction_at_fifteen", 999999999999999.9, "999999999999999.9"},
    {"seventeen_digits_scientific", 123456789012345680.0, "1.2345678901234568e+17"},
    {"whole_with_many_digits", 1234567.0, "1234567.0"},
    {"small_plain_with_digits", 0.000012345, "0.000012345"},
    {"small_scientific_with_digits", -0.0000012345, "-1.2345e-6"},
    {"largest_double", 1.7976931348623157e308, "1.7976931348623157e+308"},
    {"smallest_normal", 2.2250738585072014e-308, "2.2250738585072014e-308"},
    {"smallest_subnormal", 5e-324, "5e-324"},
    {"three_digit_negative_exponent", -2.5e-300, "-2.5e-300"},
    {"cents", 4.35, "4.35"},
};
class WriteDouble : public testing::TestWithParam<DoubleCase> {};
TEST_P(WriteDouble, MatchesTable) { EXPECT_EQ(double_text(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(All, WriteDouble, testing::ValuesIn(kDoubleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The byte 0x7F and "/" pass through unchanged, as do the UTF-8 bytes of ä.
TEST(WriteString, EscapesOnlyQuotesBackslashesAndControls) {
  EXPECT_EQ(string_text("a\"b\\c\nd\te\xC3\xA4/\x7F"), "\"a\\\"b\\\\c\\nd\\te\xC3\xA4/\x7F\"");
  EXPECT_EQ(string_text(std::string("\x01\x1f\b\f\r", 5)), "\"\\u0001\\u001f\\b\\f\\r\"");
}

TEST(WriteString, EveryControlCharacterHasItsEscape) {
  std::string all;
  for (int c = 0; c < 0x20; ++c) all += static_cast<char>(c);
  EXPECT_EQ(string_text(all),
            "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
            "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d"
            "\\u001e\\u001f\"");
}

struct StringCase {
  const char* name;
  std::string in;
  const char* out;
};
const StringCase kStringCases[] = {
    {"empty", "", "\"\""},
    {"escape_first_and_last", "\"mid\\", "\"\\\"mid\\\\\""},
    {"only_escapes", "\n\n\"", "\"\\n\\n\\\"\""},
    {"utf8_of_every_length", "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
    {"line_separators_as_bytes", "\xE2\x80\xA8\xE2\x80\xA9", "\"\xE2\x80\xA8\xE2\x80\xA9\""},
    {"invalid_utf8_passes_unchanged", "a\xFF\xC3(b", "\"a\xFF\xC3(b\""},
    {"nul_inside", std::string("a\0b", 3), "\"a\\u0000b\""},
    {"long_plain_run", std::string(300, 'x') + "\t", nullptr},
};
class WriteStringCases : public testing::TestWithParam<StringCase> {};
TEST_P(WriteStringCases, MatchesTable) {
  const StringCase& c = GetParam();
  // The long_plain_run row has no literal, so its expectation is built here: 300 x followed by the
  // escaped tab, all in quotes.
  std::string expected = c.out ? c.out : "\"" + std::string(300, 'x') + "\\t\"";
  EXPECT_EQ(string_text(c.in), expected);
  // write_string is called on text that already holds "[", so the check proves it appends rather
  // than replaces.
  std::string appended = "[";
  write_string(appended, c.in);
  EXPECT_EQ(appended, "[" + expected) << "appends to what the text holds";
}
INSTANTIATE_TEST_SUITE_P(All, WriteStringCases, testing::ValuesIn(kStringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// write_int covers INT64_MIN, whose magnitude has no int64_t value, and write_uint covers the full
// unsigned range.
TEST(WriteInt, WritesTheWholeRange) {
  std::string out;
  write_int(out, std::numeric_limits<int64_t>::min());
  out += ' ';
  write_int(out, std::numeric_limits<int64_t>::max());
  out += ' ';
  write_int(out, 0);
  out += ' ';
  write_int(out, -7);
  out += ' ';
  write_uint(out, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(out, "-9223372036854775808 9223372036854775807 0 -7 18446744073709551615");
}

// Any double: the text reads back as the same value, with the shortest digits that do, in the
// plain form for decimal exponents -5 to 15 and the exponent form beyond.
TEST(WriteDouble, EveryValueReadsBackWithTheShortestDigits) {
  // A fixed seed, so every run checks the same 20000 values.
  std::mt19937_64 random(20240301);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // On even iterations the raw bit pattern is replaced by the 53-bit integer bits >> 11 times 2
    // to a power from -90 to -11. That keeps values between about 1e-12 and 4e12, so they hit the
    // plain form and the switch at exponent -5 far more often than raw bit patterns would.
    if (i % 2 == 0) value = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits % 80) - 90);
    // Raw bits can give NaN, infinity or zero, which the table already covers and which the digit
    // comparison below cannot handle.
    if (!std::isfinite(value) || value == 0) continue;
    std::string text = double_text(value);
    double back = 0;
    // from_chars must consume the whole text, so the check fails if the writer adds anything after
    // a valid number.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    ASSERT_EQ(back, value) << text;

    // to_chars without a precision yields the shortest digits that round-trip, so sci holds the
    // reference digits and decimal exponent: 100.0 gives "1e+02", digits "1", exponent 2.
    char buffer[40];
    std::string sci(buffer,
                    std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr);
    std::string shortest = sci.substr(0, sci.find('e'));
    shortest.erase(std::remove(shortest.begin(), shortest.end(), '.'), shortest.end());
    const int exponent = std::stoi(sci.substr(sci.find('e') + 1));
    std::string digits;
    for (char c : text.substr(0, text.find('e'))) {
      if (c >= '0' && c <= '9') digits += c;
    }
    // Leading zeros are dropped first, then trailing zeros beyond the reference length: "100.0"
    // yields "1000", then "1", matching "1e+02"; std::min keeps erase in range if no nonzero digit
    // exists.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (digits.size() > shortest.size() && digits.back() == '0') digits.pop_back();
    ASSERT_EQ(digits, shortest) << text;
    ASSERT_EQ(text.find('e') == std::string::npos, exponent >= -5 && exponent <= 15) << text;
  }
}

// Keys come out sorted, and each number keeps its kind: the float 1.0 stays "1.0" and the integers
// are written without a point.
TEST(WriteValue, SortsKeysAndKeepsNumberKinds) {
  auto v = nlohmann::json::parse(R"({"size":3,"filename":"x","modified":1.0,"neg":-2,"list":[true,null]})");
  EXPECT_EQ(value_text(v), R"({"filename":"x","list":[true,null],"modified":1.0,"neg":-2,"size":3})");
}

TEST(WriteValue, OrdersKeysByUnsignedBytes) {
  // Bytes above 0x7F sort after ASCII, upper case before lower case, a prefix before its extensions.
  auto v = nlohmann::json::parse("{\"\xC3\xA4\":1,\"z\":2,\"ab\":3,\"a\":4,\"Z\":5,\"_\":6}");
  EXPECT_EQ(value_text(v), "{\"Z\":5,\"_\":6,\"a\":4,\"ab\":3,\"z\":2,\"\xC3\xA4\":1}");
}

}  // namespace
}  // namespace morvane::json

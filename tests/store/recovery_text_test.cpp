/*
 * Checks the text helpers behind the recovery file: hex decoding with its exact error texts,
 * lowercase hex encoding, and a UTF-8 check naming the first bad sequence. Decoded bytes are
 * compared by encoding them again.
 */
#include <gtest/gtest.h>

#include "store/recovery_internal.h"

namespace morvane::store {
namespace {

using namespace recovery_detail;

struct HexCase {
  const char* name;
  const char* text;
  const char* bytes_hex;  // the decoded bytes re-encoded, or nullptr on failure
  const char* error;
};
// Rows print by name, not as raw bytes.
void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }

// The digit count is checked before any character, so abz reports an odd count. A bad character is
// shown whole, multi-byte letters included, with quote and tab escaped.
const HexCase kHexCases[] = {
    {"empty", "", "", nullptr},
    {"lowercase", "00ff7a", "00ff7a", nullptr},
    {"uppercase_accepted", "ABcD", "abcd", nullptr},
    {"odd_count", "abc", nullptr, "Odd number of digits"},
    {"odd_count_wins_over_bad_character", "abz", nullptr, "Odd number of digits"},
    {"bad_high_digit", "zz", nullptr, "Invalid character 'z' at position 0"},
    {"bad_low_digit", "0g", nullptr, "Invalid character 'g' at position 1"},
    {"blank_inside", "00 0", nullptr, "Invalid character ' ' at position 2"},
    {"non_ascii_character", "00\xC3\xA4", nullptr, "Invalid character '\xC3\xA4' at position 2"},
    {"quote_escaped", "0'", nullptr, "Invalid character '\\'' at position 1"},
    {"tab_escaped", "\t0", nullptr, "Invalid character '\\t' at position 0"},
};

class HexDecode : public testing::TestWithParam<HexCase> {};

TEST_P(HexDecode, DecodesOrReportsTheDecoderText) {
  const HexCase& c = GetParam();
  auto decoded = hex_decode(c.text);
  // Re-encoding also shows that uppercase input comes back lowercase.
  if (c.bytes_hex) {
    ASSERT_TRUE(decoded.ok()) << decoded.error().text;
    EXPECT_EQ(hex_encode(*decoded), c.bytes_hex);
  } else {
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().text, c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(All, HexDecode, testing::ValuesIn(kHexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexEncode, LowercaseHighHalfFirst) {
  const uint8_t bytes[] = {0x01, 0xAB, 0xF0};
  // 0xAB gives a then b.
  EXPECT_EQ(hex_encode(bytes, sizeof bytes), "01abf0");
}

struct Utf8Case {
  const char* name;
  std::string_view bytes;
  const char* error;  // nullptr: valid
};
// Rows print by name, not as raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

// The byte count is how many bytes form a valid start before the first byte that cannot follow. E2
// 82 then 28 counts 2, while C0, or E0 80, ED A0 and F4 90, fail after the lead and count 1. Input
// ending inside a sequence valid so far is incomplete from its lead byte.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "abc", nullptr},
    {"multi_byte", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", nullptr},
    {"nul_is_valid", std::string_view("a\0b", 3), nullptr},
    {"stray_continuation", "ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
    {"byte_ff", "\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"overlong_two_byte", "\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"two_byte_bad_second", "\xC3\x28", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"two_byte_cut_off", "a\xC3", "incomplete utf-8 byte sequence from index 1"},
    {"three_byte_bad_third", "\xE2\x82\x28", "invalid utf-8 sequence of 2 bytes from index 0"},
    {"three_byte_cut_off", "\xE2\x82", "incomplete utf-8 byte sequence from index 0"},
    {"overlong_three_byte", "\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"surrogate", "\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"four_byte_bad_fourth", "\xF0\x9F\x98\x28", "invalid utf-8 sequence of 3 bytes from index 0"},
    {"four_byte_cut_off", "xy\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 2"},
    {"above_max_code_point", "\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
    {"first_error_wins", "\xC3\xA4\xFF\xC3", "invalid utf-8 sequence of 1 bytes from index 2"},
};

class Utf8ErrorText : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ErrorText, ReportsTheFirstBadSequence) {
  const Utf8Case& c = GetParam();
  auto error = utf8_error_text(c.bytes);
  if (!c.error) {
    // The message is built only when the check fails, that is when error holds a value, so *error
    // is never taken of an empty optional.
    EXPECT_FALSE(error.has_value()) << *error;
  } else {
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(All, Utf8ErrorText, testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::store

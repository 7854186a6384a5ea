/*
 * Checks trimming of Unicode White_Space from both ends of UTF-8 text and from one end only, and
 * the exact set of code points counted as white space.
 */
#include "base/unicode_space.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

struct TrimCase {
  const char* name;
  std::string_view in;
  std::string_view out;
};

// Trimming stops at the first code point that is not white space; an invalid byte or U+200B counts
// as such, so it stays and keeps any space behind it.
const TrimCase kTrimCases[] = {
    {"ascii_blanks_and_controls", " \t\r\n en \v\f", "en"},
    {"recovery_file_mark", " \t v2:a b \r\n", "v2:a b"},
    {"nothing_to_trim", "x", "x"},
    {"no_break_and_ideographic_spaces", "\u00a0\u3000x\u2003\u202f", "x"},
    {"inner_space_stays", "  a  b ", "a  b"},
    {"all_space_is_empty", " \u2028\u2029 ", ""},
    {"zero_width_space_is_not_white_space", "\u200bx\u200b", "\u200bx\u200b"},
    {"invalid_bytes_stay", "\xff x \xfe", "\xff x \xfe"},
    {"empty", "", ""},
    {"category_name", "  Essen \t", "Essen"},
    {"wide_spaces_and_line_separator", "\u3000\u00a0Miete\u2028", "Miete"},
    {"only_inner_space", "a  b", "a  b"},
    {"line_feed_and_em_space_only", " \n\u2003 ", ""},
    {"leading_zero_width_space_stays", "\u200bx", "\u200bx"},
    {"stray_byte_between_spaces", " \xff ", "\xff"},
};

class TrimUnicodeSpace : public testing::TestWithParam<TrimCase> {};
TEST_P(TrimUnicodeSpace, MatchesTable) { EXPECT_EQ(trim_unicode_space(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(All, TrimUnicodeSpace, testing::ValuesIn(kTrimCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrimUnicodeSpace, StartAndEndTrimOneSideOnly) {
  EXPECT_EQ(trim_unicode_space_start("\u3000 a \u00a0"), "a \u00a0");
  EXPECT_EQ(trim_unicode_space_end("\u3000 a \u00a0"), "\u3000 a");
  EXPECT_EQ(trim_unicode_space_end("x \xff"), "x \xff");
  // Walking back from the end removes the em space as one three-byte sequence and keeps the \x80
  // before it, which must not be taken as part of that sequence.
  EXPECT_EQ(trim_unicode_space_end("\x80\u2003"), "\x80");  // a stray continuation byte stays
}

TEST(UnicodeWhiteSpace, HoldsTheTwentyFiveCharacters) {
  int count = 0;
  // Scans all 0x110000 code points; 25 is the size of the Unicode White_Space property.
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) count += is_unicode_white_space(cp) ? 1 : 0;
  EXPECT_EQ(count, 25);
}

}  // namespace
}  // namespace morvane

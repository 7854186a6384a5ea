/*
 * Checks the UTF-8 text helpers. Trimming and splitting use the Unicode White_Space property, and
 * lowering uses full case mapping. Lengths count characters, with each invalid byte kept and
 * counted as one.
 */
#include "pdf_generic/unicode_text.h"

#include <gtest/gtest.h>

namespace morvane::pdf_generic {
namespace {

TEST(UnicodeText, TrimRemovesWhiteSpacePropertyOnly) {
  EXPECT_EQ(trim("\u3000\t a b\u00A0\u2028"), "a b");
  EXPECT_EQ(trim("\u200Bx\u200B"), "\u200Bx\u200B");  // zero-width space is not white space
  EXPECT_EQ(trim_end("x \xff"), "x \xff");
  EXPECT_EQ(trim(" \xff "), "\xff");
}

TEST(UnicodeText, LowerCaseIsFullMapping) {
  EXPECT_EQ(to_lower("ÜBERTRAG Straße"), "übertrag straße");
  // Full mapping lets one character become two: İ turns into i plus a combining dot.
  EXPECT_EQ(to_lower("İ"), "i\u0307");
  EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");  // final sigma
}

TEST(UnicodeText, LengthsCountCharacters) {
  EXPECT_EQ(char_count("äöü"), 3u);
  EXPECT_EQ(char_count("a\xff"), 2u);
  EXPECT_EQ(last_chars("DE12€45", 3), "€45");
  EXPECT_EQ(last_chars("ab", 4), "ab");
}

TEST(UnicodeText, SplitWhiteSpaceDropsEmptyPieces) {
  EXPECT_EQ(split_white_space("  Markt\tam   Platz "), (std::vector<std::string_view>{"Markt", "am", "Platz"}));
  EXPECT_TRUE(split_white_space(" \u2003 ").empty());
}

}  // namespace
}  // namespace morvane::pdf_generic

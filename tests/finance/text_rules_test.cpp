#include "finance/text_rules.h"

#include <gtest/gtest.h>

namespace morvane::finance {
namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim_white_space("  Essen \t"), "Essen");
  EXPECT_EQ(trim_white_space("\u3000\u00a0Miete\u2028"), "Miete");
  EXPECT_EQ(trim_white_space("a  b"), "a  b");
  EXPECT_EQ(trim_white_space(" \n\u2003 "), "");
  EXPECT_EQ(trim_white_space(""), "");
  // U+200B (zero width space) has no White_Space property, and a stray byte is kept.
  EXPECT_EQ(trim_white_space("\u200bx"), "\u200bx");
  EXPECT_EQ(trim_white_space(" \xff "), "\xff");
}

TEST(FirstChars, CountsCharactersNotBytes) {
  EXPECT_EQ(first_chars("Gehalt März", 8), "Gehalt M");
  EXPECT_EQ(first_chars("äöü", 2), "äö");
  EXPECT_EQ(first_chars("kurz", 30), "kurz");
  EXPECT_EQ(first_chars("\xff\xfe"
                        "a",
                        2),
            "\xff\xfe");
}

TEST(WithoutControlChars, MakesEveryControlCharacterASpace) {
  EXPECT_EQ(without_control_chars("a\nb\rc\td"), "a b c d");
  EXPECT_EQ(without_control_chars(std::string("x\0y", 3)), "x y");
  EXPECT_EQ(without_control_chars("del\x7f c1\u0085 end"), "del  c1  end");
  EXPECT_EQ(without_control_chars("Überweisung €"), "Überweisung €");
}

}  // namespace
}  // namespace morvane::finance

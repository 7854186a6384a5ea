/*
 * Checks that without_control_chars swaps each control character for exactly one space and leaves
 * other text alone.
 */
#include "finance/text_rules.h"

#include <gtest/gtest.h>

namespace morvane::finance {
namespace {

TEST(WithoutControlChars, MakesEveryControlCharacterASpace) {
  EXPECT_EQ(without_control_chars("a\nb\rc\td"), "a b c d");
  EXPECT_EQ(without_control_chars(std::string("x\0y", 3)), "x y");
  // DEL and the multi-byte C1 character U+0085 each become one single space, so no stray bytes of
  // U+0085 remain.
  EXPECT_EQ(without_control_chars("del\x7f c1\u0085 end"), "del  c1  end");
  EXPECT_EQ(without_control_chars("Überweisung €"), "Überweisung €");
}

}  // namespace
}  // namespace morvane::finance

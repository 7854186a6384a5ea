/*
 * Checks which password rule each table row breaks first, once with length counted in bytes and
 * once in characters. It also checks that check_password_rules turns the byte-counted result into
 * an error code. Every row runs through both tests below, and each test takes its name from the
 * row's name field, so the password itself never shows in the output.
 */
#include "store/password_rules.h"

#include <gtest/gtest.h>

namespace morvane::store {
namespace {

using Rule = std::optional<PasswordRule>;
constexpr Rule kOk = std::nullopt;
constexpr Rule kShort = PasswordRule::kTooShort;
constexpr Rule kNeeds = PasswordRule::kNeedsLetterAndDigit;

// The two expected columns differ only where multi-byte characters give six or more bytes but
// fewer than six characters. In five_umlauts_ten_bytes, ten bytes pass the length rule and then
// fail for lack of a digit, while five characters fail on length first.
struct RuleCase {
  const char* name;
  const char* password;
  Rule in_bytes;
  Rule in_characters;
};
// Rows print by name only: their texts may hold passwords and keys.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

const RuleCase kRuleCases[] = {
    {"six_ascii_with_letter_and_digit", "abcde1", kOk, kOk},
    {"five_ascii_is_short", "abcd1", kShort, kShort},
    {"empty_is_short", "", kShort, kShort},
    {"short_without_digit_reports_length_first", "abcd", kShort, kShort},
    {"letters_only", "abcdefgh", kNeeds, kNeeds},
    {"digits_only", "12345678", kNeeds, kNeeds},
    {"blanks_only", "        ", kNeeds, kNeeds},
    {"five_umlauts_ten_bytes", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", kNeeds, kShort},
    {"umlaut_makes_six_bytes_of_five_characters",
     "\xC3\xA4"
     "bc12",
     kOk, kShort},
    {"sharp_s_is_a_letter",
     "\xC3\x9F\xC3\x9F\xC3\x9F"
     "123",
     kOk, kOk},
    {"superscript_two_is_a_digit", "abcde\xC2\xB2", kOk, kOk},
    {"vulgar_half_is_a_digit", "abcde\xC2\xBD", kOk, kOk},
    {"arabic_indic_digit", "abcde\xD9\xA3", kOk, kOk},
    {"roman_numeral_is_letter_and_digit", "\xE2\x85\xAB\xE2\x85\xAB\xE2\x85\xAB\xE2\x85\xAB\xE2\x85\xAB\xE2\x85\xAB",
     kOk, kOk},
    {"cjk_ideographs_are_letters",
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC"
     "1",
     kOk, kOk},
    {"greek_letter_with_digit",
     "\xCE\xB1\xCE\xB2\xCE\xB3"
     "123",
     kOk, kOk},
    {"punctuation_is_neither", "!!!!!!1", kNeeds, kNeeds},
};

class PasswordRules : public testing::TestWithParam<RuleCase> {};

TEST_P(PasswordRules, FirstBrokenRuleByUnit) {
  const RuleCase& c = GetParam();
  // kOk means no rule is broken; when the length rule is broken it is reported even if the
  // letter-and-digit rule is broken too.
  EXPECT_EQ(first_broken_rule(c.password, LengthUnit::kBytes), c.in_bytes);
  EXPECT_EQ(first_broken_rule(c.password, LengthUnit::kCharacters), c.in_characters);
}

TEST_P(PasswordRules, CheckReportsTheByteRuleAsCode) {
  const RuleCase& c = GetParam();
  auto checked = check_password_rules(c.password);
  // No expected byte rule means the check must succeed; the error text is printed only when it
  // does not.
  if (!c.in_bytes) {
    EXPECT_TRUE(checked.ok()) << checked.error().text;
  } else {
    ASSERT_FALSE(checked.ok());
    // Only the byte column decides the code here; the character column is not consulted.
    EXPECT_EQ(checked.error().text,
              *c.in_bytes == PasswordRule::kTooShort ? "pw_too_short" : "pw_needs_letter_and_digit");
  }
}

INSTANTIATE_TEST_SUITE_P(All, PasswordRules, testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::store

/*
 * Pins the amount helpers. count_amount_formats decides whether English amounts dominate,
 * convert_en_amounts and normalize_amounts rewrite them in German notation, and parse_de_amount
 * and amount_from_caps read German amounts with sign and H/S suffix. The keyed amount regexes are
 * checked to find exactly the matches a plain search of their patterns finds.
 */
#include "pdf_generic/amount_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf_generic/statement_text.h"

namespace morvane::pdf_generic {
namespace {

struct CountCase {
  const char* name;
  const char* text;
  bool english_dominates;
};

// Going by the rows, English dominates when it counts at least three amounts and more than twice
// as many as German amounts. In a run joined by single spaces only every other amount counts, so
// 1.00 2.00 3.00 gives two. Dates like dd.mm.yyyy are not amounts.
const CountCase kCountCases[] = {
    {"two_english_are_too_few", "a 1,234.56 b 12.50", false},
    {"three_english_without_german", "a 1,234.56 b 12.50 c 3.00", true},
    {"single_space_runs_count_every_other", "1.00 2.00 3.00", false},
    {"twice_german_is_not_enough", "a 1.00 b 2.00 c 3.00 d 4.00 e 1,00 f 2,00", false},
    {"more_than_twice_german", "a 1.00 b 2.00 c 3.00 d 4.00 e 5.00 f 1,00 g 2,00", true},
    {"dates_are_no_amounts", "01.02.2024 02.03.2024 03.04.2024", false},
    {"apostrophe_groups", "a 1'234.50 b 2’000.00 c 12.00", true},
};

class CountAmountFormats : public testing::TestWithParam<CountCase> {};
TEST_P(CountAmountFormats, MatchesTable) {
  EXPECT_EQ(count_amount_formats(GetParam().text), GetParam().english_dominates);
}
INSTANTIATE_TEST_SUITE_P(All, CountAmountFormats, testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The amount patterns search only around their decimal separator; they find exactly what the
// plain search of the same pattern finds, match after match, also where amounts touch, take their
// neighbours as the characters around them or hold characters of other scripts.
std::vector<std::pair<size_t, size_t>> spans(const Regex& re, std::string_view text) {
  std::vector<std::pair<size_t, size_t>> out;
  // Collects the begin and end offset of every match, so two regexes are compared by exactly where
  // they matched.
  for (const Match& m : re.find_all(text)) out.emplace_back(m.begin(), m.end());
  return out;
}

// Pairs a pattern text with the accessor of the keyed regex built from it.
struct KeyedCase {
  const char* name;
  std::string_view pattern;
  const Regex& (*keyed)();
};
const KeyedCase kKeyedCases[] = {
    {"english", kEnglishAmountPattern, en_amount_re},
    {"booking", kBookingAmountPattern, booking_amount_re},
};

class KeyedAmountSearch : public testing::TestWithParam<KeyedCase> {};

TEST_P(KeyedAmountSearch, FindsWhatThePlainSearchFinds) {
  // Compiled directly from the same pattern text, this regex is the reference the keyed one must
  // equal.
  const Regex plain(GetParam().pattern);
  const Regex& keyed = GetParam().keyed();
  // Hand-picked edge cases: empty and separator-only text, touching amounts, signs including the
  // Unicode minus, apostrophe and right-quote grouping, non-breaking spaces, Arabic-Indic digits,
  // dates, and German amounts with H/S suffixes.
  const std::string crafted[] = {
      "",
      ".",
      ",",
      "1.00",
      ".00",
      "x1.00",
      "1.00 2.00 3.00",
      "1.00  2.00",
      "1.001.00",
      "-1.00+2.00",
      "1,234.56,7.89",
      "a1'234.50b",
      "2’000.00",
      "−3.50",
      "\n4.25\n5.25",
      "١٢.٣٤ 5.67",
      "ü1.00ü2.00",
      "01.02.2024 3.00",
      "1.2.3.45",
      "12.345.67",
      "..1.00..2.00.",
      "12,50",
      " 12,50 S",
      "(1.234,56 H)",
      "-12,50 EUR",
      "− 7,00",
      "x - 12,50",
      "a ( +1.234,56 H)",
      "b\u00a0−\u00a012,00",
      "x -1.00",
      "a +2,000.00",
      "1,00,00 2,00",
      "12,5",
      " 12,50\u00a0H ",
      "x,12,34",
      "a 1.234,56 b 1,00-",
  };
  for (const std::string& text : crafted) EXPECT_EQ(spans(keyed, text), spans(plain, text)) << text;

  // Texts of the characters that matter, from a fixed seed.
  const std::vector<std::string> alphabet = {"0", "1",  "7", ".", ",", "'", "’", "-", "+",     "−",
                                             " ", "\n", "(", "a", "S", "H", "٣", "€", "\u00a0"};
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed gives the same 20000 texts on every run, so
  // a failure reproduces. The comma expression stores the new state and yields its bits 16 to 30.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Each text has 0 to 23 alphabet entries; several entries are multi-byte UTF-8, so byte
    // sequences of other scripts sit next to digits and separators.
    for (uint32_t n = next() % 24; n > 0; --n) text += alphabet[next() % alphabet.size()];
    // ASSERT ends the loop at the first mismatch instead of reporting thousands.
    ASSERT_EQ(spans(keyed, text), spans(plain, text)) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(All, KeyedAmountSearch, testing::ValuesIn(kKeyedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConvertCase {
  const char* name;
  const char* in;
  const char* out;
};

// Only numbers with exactly two decimals convert. Grouping marks become dots, the decimal point
// becomes a comma, and ungrouped thousands gain dots, so 1234567.89 becomes 1.234.567,89.
const ConvertCase kConvertCases[] = {
    {"grouped", "1,234.56", "1.234,56"},
    {"apostrophe", "Saldo 1'234.50 CHF", "Saldo 1.234,50 CHF"},
    {"sign_is_kept", "-12.50", "-12,50"},
    {"ungrouped_thousands_get_dots", "1234567.89", "1.234.567,89"},
    {"run_of_single_spaces_needs_two_passes", "1.00 2.00 3.00", "1,00 2,00 3,00"},
    {"date_stays", "31.12.2023", "31.12.2023"},
    {"one_decimal_stays", "12.5", "12.5"},
    {"three_decimals_stay", "1234.567", "1234.567"},
    {"german_stays", "1.234,56", "1.234,56"},
    {"any_two_decimal_number", "Ref. 3.14 x", "Ref. 3,14 x"},
};

class ConvertEnAmounts : public testing::TestWithParam<ConvertCase> {};
TEST_P(ConvertEnAmounts, MatchesTable) { EXPECT_EQ(convert_en_amounts(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(All, ConvertEnAmounts, testing::ValuesIn(kConvertCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NormalizeAmounts, ConvertsLineByLineOnlyWhenEnglishDominates) {
  // One English amount against one German amount does not dominate, so the text is returned
  // unchanged.
  EXPECT_EQ(normalize_amounts("Miete 850,00\nRef 1.00 x"), "Miete 850,00\nRef 1.00 x");
  // The line feed serves as the character after an amount at a line end.
  EXPECT_EQ(normalize_amounts("A 1.00\nB 2.00\nC 3.00\n"), "A 1,00\nB 2,00\nC 3,00\n");
  // Empty text stays empty.
  EXPECT_EQ(normalize_amounts(""), "");
}

struct DeAmountCase {
  const char* name;
  const char* text;
  std::optional<double> value;
};

// A trailing euro sign and an ASCII minus are accepted, but a Unicode minus or trailing letters
// are not; inf, NaN and exponent forms are read as numbers.
const DeAmountCase kDeAmountCases[] = {
    {"grouped", "1.234,56", 1234.56},   {"euro_sign_and_blank", "12,50 €", 12.5},
    {"minus", "-7,00", -7.0},           {"unicode_minus_is_no_sign", "−7,00", std::nullopt},
    {"empty", "", std::nullopt},        {"letters", "12,50 EUR", std::nullopt},
    {"infinity_word", "inf", INFINITY}, {"exponent", "1e3", 1000.0},
};

class ParseDeAmount : public testing::TestWithParam<DeAmountCase> {};
TEST_P(ParseDeAmount, MatchesTable) { EXPECT_EQ(parse_de_amount(GetParam().text), GetParam().value); }
INSTANTIATE_TEST_SUITE_P(All, ParseDeAmount, testing::ValuesIn(kDeAmountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseDeAmount, NanReadsAsNan) {
  auto value = parse_de_amount("NaN");
  ASSERT_TRUE(value);
  EXPECT_TRUE(std::isnan(*value));
}

TEST(AmountFromCaps, SignAndSuffixGiveTheDirection) {
  // H gives a positive amount and S a negative one, and a trailing minus negates. S wins over a
  // leading plus, and parentheses give no amount.
  EXPECT_EQ(amount_from_text_caps("Alter Kontostand 1.234,56 H"), 1234.56);
  EXPECT_EQ(amount_from_text_caps("Neuer Kontostand 1.234,56 S"), -1234.56);
  EXPECT_EQ(amount_from_text_caps("Saldo 100,00-"), -100.0);
  EXPECT_EQ(amount_from_text_caps("+20,00 S"), -20.0);
  EXPECT_EQ(amount_from_text_caps("-100,00 S"), -100.0);
  EXPECT_EQ(amount_from_text_caps("(100,00)"), std::nullopt);
}

TEST(AmountFromCaps, TakesTheNextLineOnlyOnce) {
  std::vector<std::string_view> lines = {"Neuer Kontostand", "", "1.000,00"};
  // With no amount on the line itself, only the next line is consulted, so an empty next line
  // gives nullopt although a later line holds an amount.
  EXPECT_EQ(amount_from_caps(lines, 0), std::nullopt);
  lines = {"Neuer Kontostand", "1.000,00 S"};
  EXPECT_EQ(amount_from_caps(lines, 0), -1000.0);
  // An index past the last line gives nullopt.
  EXPECT_EQ(amount_from_caps(lines, 2), std::nullopt);
}

}  // namespace
}  // namespace morvane::pdf_generic

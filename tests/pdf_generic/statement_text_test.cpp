/*
 * Checks the helpers the statement parsers share. statement_year reads a period from a date range,
 * a statement number or the first full date. complete_year gives a year to day.month dates, and
 * booking_line_flags marks lines that open with a date and end in an amount. Also covered are
 * description compacting, the shared amount, reference and income-word patterns, and ISO date
 * formatting.
 */
#include "pdf_generic/statement_text.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::pdf_generic {
namespace {

struct PeriodCase {
  const char* name;
  std::string text;
  std::optional<StatementPeriod> expected;
};

// A period is start year, start month, end year. Only a date range sets the month; a statement
// number or a lone full date gives January. A year in non-ASCII digits ends the search instead of
// falling through to the statement number.
const PeriodCase kPeriodCases[] = {
    {"across_year_end", "Kontoauszug 01.12.2023 – 31.01.2024", StatementPeriod{2023, 12, 2024}},
    {"bis", "Zeitraum 01.03.2024 bis 31.03.2024", StatementPeriod{2024, 3, 2024}},
    {"hyphen_without_blanks", "01.03.2024-31.03.2024", StatementPeriod{2024, 3, 2024}},
    {"statement_number", "Kontoauszug Nr. 3/2024", StatementPeriod{2024, 1, 2024}},
    {"statement_number_any_case", "kontoauszug 12 / 2023", StatementPeriod{2023, 1, 2023}},
    {"first_full_date", "Datum 05.02.2024 Miete", StatementPeriod{2024, 1, 2024}},
    {"short_date_is_no_date", "5.2.2024", std::nullopt},
    {"non_ascii_period_year_stops_search", "01.12.\u0662\u0660\u0662\u0663 – 31.01.2024 Kontoauszug 3/2024",
     std::nullopt},
    {"nothing", "Miete 850,00", std::nullopt},
};

class StatementYear : public testing::TestWithParam<PeriodCase> {};
TEST_P(StatementYear, MatchesTable) { EXPECT_EQ(statement_year(GetParam().text), GetParam().expected); }
// Each instance is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(All, StatementYear, testing::ValuesIn(kPeriodCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Month 12 is not before start month 12, so it takes the start year 2023; month 1 is, so it takes
// the end year 2024; with equal years the month changes nothing.
TEST(CompleteYear, PeriodAcrossYearEndSplitsByStartMonth) {
  StatementPeriod period{2023, 12, 2024};
  EXPECT_EQ(complete_year(period, 12), 2023);
  EXPECT_EQ(complete_year(period, 1), 2024);
  EXPECT_EQ(complete_year(StatementPeriod{2024, 3, 2024}, 1), 2024);
  EXPECT_EQ(complete_year(StatementPeriod{2024, 3, 2024}, 12), 2024);
}

// Only the first line passes: leading blanks and a one-digit day and month are allowed, but the
// date must open the line and the amount needs two decimals.
TEST(BookingLineFlags, NeedDateAtStartAndTwoDecimalAmount) {
  std::vector<std::string_view> lines = {"  3.1. Miete 850,00 S", "03.01.2024 Saldo", "Miete 03.01. 850,00",
                                         "03.01. Betrag 850,0", ""};
  EXPECT_EQ(booking_line_flags(lines), (std::vector<bool>{true, false, false, false, false}));
}

// The cut counts characters: 79 a plus ä is 80 characters though 81 bytes and stays; one more
// gives 77 characters and "...".
TEST(CompactDesc, CollapsesWhiteSpaceAndCutsAtEightyCharacters) {
  EXPECT_EQ(compact_desc("  Markt\tam   Platz "), "Markt am Platz");
  EXPECT_EQ(compact_desc(" \t "), "");
  std::string eighty(79, 'a');
  eighty += "ä";
  EXPECT_EQ(compact_desc(eighty), eighty);
  std::string longer = eighty + "b";
  std::string expected = std::string(77, 'a') + "...";
  EXPECT_EQ(compact_desc(longer), expected);
}

TEST(SharedPatterns, AmountReferenceAndIncomeWords) {
  const Regex& re = booking_amount_re();
  auto m = re.find("Miete (−1.234,56)");
  EXPECT_FALSE(m);  // a closing parenthesis is neither white space nor the end
  m = re.find("Miete (−1.234,56 S");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->group(re.group_number("sign")), "−");
  EXPECT_EQ(m->group(re.group_number("num")), "1.234,56");
  EXPECT_EQ(m->group(re.group_number("suf")), "S");
  EXPECT_EQ(sepa_ref_re().remove_all("EREF: 123456 Miete"), " Miete");
  EXPECT_TRUE(income_word_re().is_match("Lohnsteuer"));
}

// Months and days get two digits, years at least four; nothing checks the date, so 02-31 passes.
TEST(IsoDate, PadsYearMonthAndDay) {
  EXPECT_EQ(iso_date(2024, 1, 5), "2024-01-05");
  EXPECT_EQ(iso_date(0, 12, 31), "0000-12-31");
  EXPECT_EQ(iso_date(12024, 2, 31), "12024-02-31");
  EXPECT_EQ(iso_date(-5, 1, 1), "-005-01-01");  // as "%04d" writes it
}

}  // namespace
}  // namespace morvane::pdf_generic

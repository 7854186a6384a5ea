/*
 * Pins the balance helpers: line splitting, prefix stripping, the balance-line and page-header
 * tests, and find_balances, which picks opening and closing balances from the lines. Also pinned
 * is reconcile_balance, which checks that opening plus credits minus debits meets the closing
 * balance.
 */
#include "pdf_generic/balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace morvane::pdf_generic {
namespace {

// Every row gets the same date and text, so only amount and direction vary.
std::vector<ParsedRow> rows(std::initializer_list<std::pair<double, const char*>> list) {
  std::vector<ParsedRow> out;
  for (auto [amount, type] : list) out.push_back(ParsedRow{"2024-01-01", "x", amount, type, "x"});
  return out;
}

TEST(SplitLines, FollowsLineFeedsAndCrLf) {
  // Only \n ends a line, and a \r directly before it is dropped while a lone \r stays.
  EXPECT_EQ(split_lines("a\r\nb\n"), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(split_lines("a\rb\n\nc"), (std::vector<std::string_view>{"a\rb", "", "c"}));
  // A final \n adds no empty last line, yet a text of just \n yields one empty line.
  EXPECT_TRUE(split_lines("").empty());
  EXPECT_EQ(split_lines("\n"), (std::vector<std::string_view>{""}));
}

TEST(StripShortPrefix, DropsAShortFirstWordWithoutDigits) {
  // The first word goes only when it is short and has no digits: Ihr and EUR are dropped, Neuer
  // and 1. stay.
  EXPECT_EQ(strip_short_prefix("Ihr alter Kontostand"), "alter Kontostand");
  EXPECT_EQ(strip_short_prefix("EUR 1.234,56"), "1.234,56");
  EXPECT_EQ(strip_short_prefix("Neuer Saldo"), "Neuer Saldo");
  EXPECT_EQ(strip_short_prefix("1. Saldo"), "1. Saldo");
  EXPECT_EQ(strip_short_prefix("  Saldo"), "Saldo");
  // Leading blanks are trimmed; a lone word is kept, together with its trailing blanks.
  EXPECT_EQ(strip_short_prefix("  Ihr   "), "Ihr   ");
}

TEST(LineTests, BalanceLinesAndPageHeaders) {
  EXPECT_TRUE(is_balance_line("  Übertrag 1.000,00"));
  EXPECT_TRUE(is_balance_line("Ihr Kontostand"));
  // Every opening and closing phrase marks a balance line, also those the balance-line words lack.
  EXPECT_TRUE(is_balance_line("Ihr alter Kontostand"));
  EXPECT_TRUE(is_balance_line("Neuer Kontostand per 31.03.2026 800,00"));
  for (std::string_view phrase : opening_balance_words()) EXPECT_TRUE(is_balance_line(phrase)) << phrase;
  for (std::string_view phrase : closing_balance_words()) EXPECT_TRUE(is_balance_line(phrase)) << phrase;
  // Kontostand after an ordinary word does not make a balance line.
  EXPECT_FALSE(is_balance_line("Miete Kontostand"));
  // The quick test before the balance columns are looked for lets every phrase through.
  for (const auto* phrases : {&opening_balance_words(), &closing_balance_words()})
    for (std::string_view phrase : *phrases) EXPECT_TRUE(mentions_balance(phrase)) << phrase;
  EXPECT_FALSE(is_balance_line("Miete 850,00"));
  EXPECT_TRUE(is_page_header("Seite 2 von 5"));
  EXPECT_TRUE(is_page_header("Buchungstag  Wert  Text"));
  EXPECT_FALSE(is_page_header("Seitenzahl"));
  // The heading line with both headings counts; the line with only the closing heading does not.
  EXPECT_TRUE(has_new_balance_text("Kontoauszug   Alter Kontostand   Neuer Kontostand", column_gap_re()));
  EXPECT_FALSE(has_new_balance_text("Kontoauszug  Neuer Kontostand", column_gap_re()));
}

struct ReconcileCase {
  const char* name;
  std::string text;
  std::vector<ParsedRow> rows;
  ReconcileOutcome outcome;
};

// The tolerance is half a cent: 0.004 agrees, while 0.006 and 0.01 do not. Direction strings are
// case-sensitive, so IN is a debit and 100 − 50 misses 150. A missing closing balance gives
// kUnknown, a NaN amount gives a mismatch, and the English statement is normalised first.
const ReconcileCase kReconcileCases[] = {
    {"agrees", "Alter Kontostand 1.000,00 H\nNeuer Kontostand 1.300,00 H\n", rows({{500, "in"}, {200, "out"}}),
     ReconcileOutcome::kOk},
    {"off_by_a_cent", "Alter Kontostand 1.000,00 H\nNeuer Kontostand 1.300,01 H\n", rows({{500, "in"}, {200, "out"}}),
     ReconcileOutcome::kMismatch},
    {"within_half_a_cent", "Alter Kontostand 1.000,00 H\nNeuer Kontostand 1.000,00 H\n", rows({{0.004, "in"}}),
     ReconcileOutcome::kOk},
    {"beyond_half_a_cent", "Alter Kontostand 1.000,00 H\nNeuer Kontostand 1.000,00 H\n", rows({{0.006, "in"}}),
     ReconcileOutcome::kMismatch},
    {"debit_closing_balance", "Alter Kontostand 0,00\nNeuer Kontostand 250,00 S\n", rows({{250, "out"}}),
     ReconcileOutcome::kOk},
    {"only_opening", "Alter Kontostand 1.000,00\n", rows({{1, "in"}}), ReconcileOutcome::kUnknown},
    {"upper_case_in_is_a_debit", "Saldo alt 100,00\nSaldo neu 150,00\n", rows({{50, "IN"}}),
     ReconcileOutcome::kMismatch},
    {"english_statement_is_normalised",
     "Opening\nAlter Kontostand 1,000.00\nx 1.00\ny 2.00\nNeuer Kontostand 1,300.00\n", rows({{300, "in"}}),
     ReconcileOutcome::kOk},
    {"nan_amount", "Saldo alt 100,00\nSaldo neu 150,00\n", rows({{NAN, "in"}}), ReconcileOutcome::kMismatch},
};

class Reconcile : public testing::TestWithParam<ReconcileCase> {};
TEST_P(Reconcile, MatchesTable) { EXPECT_EQ(reconcile_balance(GetParam().text, GetParam().rows), GetParam().outcome); }
INSTANTIATE_TEST_SUITE_P(All, Reconcile, testing::ValuesIn(kReconcileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindBalances, DatedLinesAreSortedByDate) {
  // Dated balance lines are ordered by date: the earliest gives the opening balance and the latest
  // the closing one, whatever their order in the text.
  BalancePair b = find_balances(split_lines("Kontostand am 31.01.2024 1.250,00\nKontostand am 01.01.2024 1.000,00\n"));
  EXPECT_EQ(b.opening, 1000.0);
  EXPECT_EQ(b.closing, 1250.0);
}

TEST(FindBalances, ASingleDatedLineIsTheClosingBalance) {
  BalancePair b = find_balances(split_lines("Kontostand am 31.01.2024 1.250,00 S\n"));
  EXPECT_EQ(b.opening, std::nullopt);
  EXPECT_EQ(b.closing, 1250.0);  // the suffix does not count on a dated line
}

TEST(FindBalances, BalanceWordsReplaceDatedLinesAndTheLastWordDecides) {
  // Once a balance word appears, dated lines no longer count. The last closing phrase has no
  // amount, so closing ends as nullopt rather than the earlier 20,00.
  BalancePair b = find_balances(split_lines(
      "Saldo am 01.01.2024 1,00\nSaldo am 31.01.2024 2,00\nAlter Kontostand 10,00\nNeuer Saldo 20,00\nNeuer Saldo\n"));
  EXPECT_EQ(b.opening, 10.0);
  EXPECT_EQ(b.closing, std::nullopt);
}

TEST(FindBalances, TableHeadingsTakeTheValuesLine) {
  // In the first case the values line, after a blank line, has one column per heading. The second,
  // directly below and one column short, yields neither balance.
  BalancePair b =
      find_balances(split_lines("Kontoauszug   Alter Kontostand   Neuer Kontostand\n\nNr. 3   1.000,00   1.250,00\n"));
  EXPECT_EQ(b.opening, 1000.0);
  EXPECT_EQ(b.closing, 1250.0);
  b = find_balances(split_lines("Kontoauszug   Alter Kontostand   Neuer Kontostand\n1.000,00   1.250,00\n"));
  EXPECT_EQ(b.opening, std::nullopt);
  EXPECT_EQ(b.closing, std::nullopt);
}

}  // namespace
}  // namespace morvane::pdf_generic

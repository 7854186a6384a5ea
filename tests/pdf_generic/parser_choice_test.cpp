/*
 * Checks how choose_parse picks among the booking-line reading of a text, the single-line reading
 * and an optional layout candidate. A candidate whose rows reconcile the opening and closing
 * balances wins. When nothing reconciles, booking lines come before single lines. A layout
 * candidate with debit/credit columns wins without reconciling, yet the chosen result then reports
 * no such columns.
 */
#include "pdf_generic/parser_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::pdf_generic {
namespace {

// Booking lines that do not add up, and one-line bookings that do: the booking-line parser reads
// «01.03.» lines, the single-line parser full dates at the line end.
const char kSingleLinesReconcile[] =
    "Alter Kontostand 100,00\n"
    "01.03. Notiz 5,00 S\n"
    "Miete 02.03.2024 -30,00\n"
    "Neuer Kontostand 70,00\n";

// The description "Layout" shows which candidate won; amount 1 reconciles no balance used here,
// while 90 takes 100,00 to 10,00.
ParseCandidate layout_candidate(bool columns, double amount = 1) {
  ParseCandidate c;
  c.items.push_back(ParsedRow{"2024-03-09", "Layout", amount, "out", "raw"});
  c.has_debit_credit_columns = columns;
  return c;
}

TEST(ChooseParse, BookingLinesThatReconcileWin) {
  ParseCandidate c =
      choose_parse("Saldo alt 100,00\n01.03.2024 Miete 30,00 S\nSaldo neu 70,00\n", layout_candidate(true));
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].desc, "Miete");
}

// The booking line gives 100 − 5 = 95, not 70; the single line gives 100 − 30 = 70, so it wins.
TEST(ChooseParse, ReconcilingSingleLinesBeatMismatchingBookingLines) {
  ParseCandidate c = choose_parse(kSingleLinesReconcile);
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].amount, 30.0);
}

TEST(ChooseParse, WithoutReconciliationBookingLinesComeFirst) {
  ParseCandidate c = choose_parse("01.03. Notiz 5,00 S\nMiete 02.03.2024 -30,00\n");
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].amount, 5.0);
  EXPECT_FALSE(c.has_debit_credit_columns);
}

TEST(ChooseParse, LayoutCandidateRules) {
  const std::string mismatching = "Saldo alt 100,00\n01.03.2024 Notiz 5,00 S\nSaldo neu 10,00\n";
  EXPECT_EQ(choose_parse(mismatching, layout_candidate(true)).items.at(0).desc, "Layout");
  EXPECT_FALSE(choose_parse(mismatching, layout_candidate(true)).has_debit_credit_columns);
  EXPECT_EQ(choose_parse(mismatching, layout_candidate(false)).items.at(0).desc, "Notiz");
  EXPECT_EQ(choose_parse(mismatching, layout_candidate(false, 90)).items.at(0).desc, "Layout");  // reconciles
  EXPECT_EQ(choose_parse("nichts\n", layout_candidate(false)).items.at(0).desc, "Layout");       // the only rows
  EXPECT_TRUE(choose_parse("nichts\n", ParseCandidate{}).items.empty());
}

}  // namespace
}  // namespace morvane::pdf_generic

/*
 * Tests the row analysis over layout pages. layout_amount_captures reads one cell as an amount
 * with a debit or credit marker, and classify_header_cell maps a header text to a column kind.
 * layout_row_entries flattens pages into row entries, and parse_layout_row finds each row's date,
 * amount candidates and header flag. pending_rows and booking_rows then take the entries together
 * with their parsed infos, which the tests build in the same order, one info per entry. Rows come
 * from the one_page, row and cell helpers of the layout fixture.
 */
#include "pdf_layout/row_analysis.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf_layout/layout_fixture.h"

namespace morvane::pdf_layout {
namespace {

using namespace testing_layout;

// amount is nullopt when the text must not be captured at all; the marker is then not checked.
struct AmountCase {
  const char* name;
  const char* text;
  std::optional<double> amount;
  AmountMarker marker;
};

const AmountCase kAmountCases[] = {
    {"suffix_s_is_debit", "12,50 S", 12.5, AmountMarker::kDebit},
    {"suffix_h_is_credit", "12,50 H", 12.5, AmountMarker::kCredit},
    {"plus_is_credit", "+12,50", 12.5, AmountMarker::kCredit},
    {"minus_beats_credit_suffix", "-12,50 H", 12.5, AmountMarker::kDebit},
    {"trailing_minus", "1.234,56-", 1234.56, AmountMarker::kDebit},
    {"unicode_minus", "−3,00", 3.0, AmountMarker::kDebit},
    {"unmarked", " 12,50 ", 12.5, AmountMarker::kNone},
    {"currency_and_star", "12,50 EUR *", 12.5, AmountMarker::kNone},
    {"english_form_is_none", "12.50", std::nullopt, AmountMarker::kNone},
    {"text_after_amount", "12,50 Ref", std::nullopt, AmountMarker::kNone},
};

class LayoutAmountCaptures : public testing::TestWithParam<AmountCase> {};
TEST_P(LayoutAmountCaptures, MatchesTable) {
  // The cell index 2 and the cell's x1 of 77.5 must come back in the candidate; x0 of 10 is not
  // what is reported.
  std::optional<AmountCandidate> c = layout_amount_captures(2, LayoutCell{GetParam().text, 10, 77.5});
  ASSERT_EQ(c.has_value(), GetParam().amount.has_value());
  if (!c) return;
  EXPECT_EQ(c->amount, *GetParam().amount);
  EXPECT_EQ(c->marker, GetParam().marker);
  EXPECT_EQ(c->cell, 2u);
  EXPECT_EQ(c->x, 77.5);
}
INSTANTIATE_TEST_SUITE_P(All, LayoutAmountCaptures, testing::ValuesIn(kAmountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A header naming both directions is a plain amount column, and a balance word wins over the
// currency in Saldo in EUR. The upper-case AUSGÄNGE, with its non-ASCII letter, still maps to
// debit. A text with no keyword gives nullopt.
TEST(ClassifyHeaderCell, BalanceWinsAndBothDirectionsAreAnAmount) {
  EXPECT_EQ(classify_header_cell("Soll/Haben"), ColumnKind::kAmount);
  EXPECT_EQ(classify_header_cell("Saldo in EUR"), ColumnKind::kBalance);
  EXPECT_EQ(classify_header_cell("Zahlungseingang"), ColumnKind::kCredit);
  EXPECT_EQ(classify_header_cell("AUSGÄNGE"), ColumnKind::kDebit);
  EXPECT_EQ(classify_header_cell("Betrag"), ColumnKind::kAmount);
  EXPECT_EQ(classify_header_cell("Text"), std::nullopt);
}

TEST(RowAnalysis, DateCellAmountsAndHeaders) {
  std::vector<LayoutPage> pages = one_page({
      row({cell("Buchungstag", 50), cell("Text", 200), cell("Soll", 400), cell("Haben", 500)}),
      row({cell(" 01.02.2024 Miete 12,50 ", 50), cell("Kaution 3,00", 200)}),
      row({cell("Soll Haben", 400)}),
      row({cell("\u0661\u0662.01.", 50), cell("05.01./06.01.24", 100), cell("9,00", 400)}),
  });
  std::vector<LayoutRowEntry> entries = layout_row_entries(pages);
  ASSERT_EQ(entries.size(), 4u);
  // An entry's text joins its cells' texts with three spaces between them, trimmed of nothing
  // else.
  EXPECT_EQ(entries[0].text, "Buchungstag   Text   Soll   Haben");
  // Four cells holding header words make a header row, while the same words in a single cell do
  // not.
  EXPECT_TRUE(parse_layout_row(entries[0]).is_header);
  EXPECT_FALSE(parse_layout_row(entries[2]).is_header);  // one cell

  // The date is found at the start of cell 0 together with its year; only Kaution's 3,00 remains
  // as a candidate.
  LayoutRowInfo dated = parse_layout_row(entries[1]);
  ASSERT_TRUE(dated.date);
  EXPECT_EQ(dated.date->cell, 0u);
  EXPECT_EQ(dated.date->year, "2024");
  ASSERT_EQ(dated.amounts.size(), 1u);  // the date cell's own amount is not a candidate
  EXPECT_EQ(dated.amounts[0].amount, 3.0);

  // So the date is taken from cell 1: its first date 05.01. has no year, and the 24 of the second
  // date does not supply one.
  LayoutRowInfo second = parse_layout_row(entries[3]);  // non-ASCII digits do not read as a date
  ASSERT_TRUE(second.date);
  EXPECT_EQ(second.date->cell, 1u);
  EXPECT_EQ(second.date->day, 5u);
  EXPECT_EQ(second.date->year, std::nullopt);
}

// A Vorgemerkte Umsätze line opens a block of pending rows, and a header row closes it; the block
// is only marked once it is closed.
TEST(RowAnalysis, PendingBlocksCloseAtHeaderRowsOrPageHeaders) {
  auto booking = [](const char* date) { return row({cell(date, 50), cell("x", 200), cell("1,00", 400)}); };
  std::vector<LayoutPage> closed = one_page({booking("01.01.2024"), row({cell("Vorgemerkte Umsätze", 100)}),
                                             booking("02.01.2024"), booking("03.01.2024"), booking("04.01.2024"),
                                             row({cell("Datum", 50), cell("Betrag", 400)}), booking("05.01.2024")});
  std::vector<LayoutRowEntry> entries = layout_row_entries(closed);
  std::vector<LayoutRowInfo> infos;
  for (const auto& e : entries) infos.push_back(parse_layout_row(e));
  // The marker row and the three bookings after it are pending, while the closing header row and
  // the booking after it are not.
  EXPECT_EQ(pending_rows(entries, infos), (std::vector<bool>{false, true, true, true, true, false, false}));
  // Pending bookings still count as booking rows; the marker row and the header row are left out,
  // and the result holds indices into entries.
  EXPECT_EQ(booking_rows(entries, infos), (std::vector<size_t>{0, 2, 3, 4, 6}));

  // When no header closes the block before the rows end, nothing is marked pending, not even the
  // marker line.
  std::vector<LayoutPage> open = one_page({row({cell("Vorgemerkte Umsätze", 100)}), booking("02.01.2024")});
  entries = layout_row_entries(open);
  infos.clear();
  for (const auto& e : entries) infos.push_back(parse_layout_row(e));
  EXPECT_EQ(pending_rows(entries, infos), (std::vector<bool>{false, false}));
}

TEST(RowAnalysis, BalanceLinesAreNeverBookingRows) {
  std::vector<LayoutPage> pages = one_page({row({cell("Kontostand am 01.01.2024", 100), cell("100,00", 400)}),
                                            row({cell("01.01.2024", 50), cell("Saldo neu", 100), cell("1,00", 400)})});
  std::vector<LayoutRowEntry> entries = layout_row_entries(pages);
  std::vector<LayoutRowInfo> infos;
  for (const auto& e : entries) infos.push_back(parse_layout_row(e));
  // The Kontostand line, which holds its date inside the text, is left out, while the row with its
  // own date cell and Saldo neu is kept as booking row 1.
  EXPECT_EQ(booking_rows(entries, infos), (std::vector<size_t>{1}));
  // On its own the Kontostand line still yields no booking, so its exclusion does not depend on
  // the rows around it.
  EXPECT_TRUE(booking_rows({entries[0]}, {infos[0]}).empty());
}

}  // namespace
}  // namespace morvane::pdf_layout

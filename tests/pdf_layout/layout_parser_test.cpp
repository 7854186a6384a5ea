/*
 * Checks parse_layout_rows, which reads bookings from positioned layout rows. Header cells name
 * debit, credit and balance columns. Without them, the first free amount is the booking and the
 * last the balance. Signs, H marks, columns and the running balance decide direction, and a
 * statement period completes day.month dates. Pending and zero rows are counted, continuation rows
 * extend the description, and raw is cut at 120 characters.
 */
#include "pdf_layout/layout_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_layout/layout_fixture.h"
#include "pdf_layout/layout_pipeline.h"

namespace morvane::pdf_layout {
namespace {

using namespace testing_layout;
using pdf_generic::ParseCandidate;

// parse_layout_rows takes both the pages and the plain text that layout_text_lines builds from
// them.
ParseCandidate parse(std::vector<nlohmann::json> rows) {
  std::vector<LayoutPage> pages = one_page(std::move(rows));
  return parse_layout_rows(pages, layout_text_lines(pages));
}

// The date cell ends at 50, the text cell spans 70 to 250, and each amount cell ends 100 units
// right of the one before, from 500.
nlohmann::json booking(const std::string& date, const std::string& text, std::vector<std::string> amounts,
                       bool gap = false) {
  std::vector<nlohmann::json> cells = {cell(date, 50), cell(text, 250, 180)};
  double x = 400;
  for (const std::string& a : amounts) cells.push_back(cell(a, x += 100));
  return row(cells, gap);
}

// The second row's amount is its first value, 45,00; raw joins the cells with three blanks.
TEST(LayoutParser, FreeAmountsGiveAmountAndBalance) {
  ParseCandidate c = parse({booking("05.03.2024", "Miete", {"850,00", "1.234,56"}),
                            booking("06.03.2024", "Strom", {"45,00", "9,99", "1.189,56"})});
  ASSERT_EQ(c.items.size(), 2u);
  EXPECT_EQ(c.items[0],
            (pdf_generic::ParsedRow{"2024-03-05", "Miete", 850.0, "out", "05.03.2024   Miete   850,00   1.234,56"}));
  EXPECT_EQ(c.items[1].amount, 45.0);
}

// The header names the column at 500 "Saldo", so the row's only amount is a balance: no item, and
// neither skip count rises.
TEST(LayoutParser, ARowWhoseOnlyAmountIsInTheBalanceColumnCountsNowhere) {
  ParseCandidate c = parse(
      {row({cell("Datum", 50), cell("Text", 250), cell("Saldo", 500)}), booking("05.03.2024", "Miete", {"850,00"})});
  EXPECT_TRUE(c.items.empty());
  EXPECT_EQ(c.skipped, (pdf_generic::SkipCounts{0, 0}));
}

// Soll stands at 500 and Haben at 600; the H-marked amount at 700 lies right of both, and its mark
// alone makes it a credit.
TEST(LayoutParser, ColumnsAndMarksDecideTheDirection) {
  auto header = row({cell("Datum", 50), cell("Text", 250), cell("Soll", 500), cell("Haben", 600)});
  ParseCandidate c = parse({header, booking("05.03.2024", "Gutschrift Lohn", {"850,00"}),
                            row({cell("06.03.2024", 50), cell("Miete", 250, 180), cell("120,00 H", 700)}),
                            row({cell("07.03.2024", 50), cell("Zinsen", 250, 180), cell("3,00", 600)})});
  ASSERT_EQ(c.items.size(), 3u);
  EXPECT_EQ(c.items[0].type, "out");  // unmarked in the debit column, whatever the words
  EXPECT_EQ(c.items[1].type, "in");   // marked credit wherever it stands
  EXPECT_EQ(c.items[2].type, "in");
  EXPECT_TRUE(c.has_debit_credit_columns);
}

// Without columns, the minus-signed amount is "out" and the unsigned one "in".
TEST(LayoutParser, AMinusSignMakesUnmarkedAmountsCredits) {
  ParseCandidate c = parse({booking("05.03.2024", "Einkauf", {"-10,00"}), booking("06.03.2024", "Einkauf", {"20,00"})});
  ASSERT_EQ(c.items.size(), 2u);
  EXPECT_EQ(c.items[0].type, "out");
  EXPECT_EQ(c.items[1].type, "in");
}

// The period 15.12.2023–14.01.2024 puts 20.12. in 2023 and 05.01. in 2024, a two-digit year
// becomes 2024, and 31.02. is not checked. With no period, a date without year gives no item.
TEST(LayoutParser, YearsCompleteFromThePeriod) {
  ParseCandidate c = parse({row({cell("Zeitraum 15.12.2023 – 14.01.2024", 300, 250)}), booking("20.12.", "A", {"1,00"}),
                            booking("05.01.", "B", {"1,00"}), booking("05.01.24", "C", {"1,00"}),
                            booking("31.02.2024", "D", {"1,00"})});
  ASSERT_EQ(c.items.size(), 4u);
  EXPECT_EQ(c.items[0].date, "2023-12-20");
  EXPECT_EQ(c.items[1].date, "2024-01-05");
  EXPECT_EQ(c.items[2].date, "2024-01-05");
  EXPECT_EQ(c.items[3].date, "2024-02-31");
  EXPECT_TRUE(parse({booking("20.12.", "A", {"1,00"})}).items.empty());
}

// A zero amount inside the pending block counts as pending, not as zero; after "Seite 2" ends the
// block, B counts in the second field.
TEST(LayoutParser, PendingBeforeZero) {
  ParseCandidate c = parse({row({cell("Vormerkungen", 100)}), booking("05.03.2024", "A", {"0,00"}),
                            row({cell("Seite 2", 100)}), booking("06.03.2024", "B", {"0,00"})});
  EXPECT_TRUE(c.items.empty());
  EXPECT_EQ(c.skipped, (pdf_generic::SkipCounts{1, 1}));
}

// From an opening balance of 100,00, a balance of 130,00 after 30,00 means credit and 70,00 means
// debit. 75,00 fits neither, so both undecided rows fall back to "out".
TEST(LayoutParser, RunningBalanceFlipsAnUndecidedDirection) {
  auto statement = [](const char* balance) {
    return parse({row({cell("Alter Kontostand", 100), cell("100,00", 500)}),
                  booking("05.03.2024", "Einkauf", {"30,00", balance}), booking("06.03.2024", "Einkauf", {"5,00"})});
  };
  EXPECT_EQ(statement("130,00").items.at(0).type, "in");
  EXPECT_EQ(statement("70,00").items.at(0).type, "out");
  ParseCandidate neither = statement("75,00");
  EXPECT_EQ(neither.items.at(0).type, "out");
  EXPECT_EQ(neither.items.at(1).type, "out");
}

// Of the continuation row only "Wertstellung" survives: the leading date, the EREF reference, the
// digits-only cell and the trailing date go. The date-only and link rows add nothing, and the
// 95-character text is cut to 77 characters and "...".
TEST(LayoutParser, DescriptionFromContinuationRows) {
  ParseCandidate c = parse(
      {booking("05.03.2024", "Lastschrift", {"10,00"}),
       row({cell("06.03. Wertstellung", 100, 90), cell("EREF: 42", 250), cell("12345", 300), cell("07.03.", 350)}),
       row({cell("06.03.", 100)}), row({cell("https://x.example", 100)}),
       booking("07.03.2024", std::string(95, 'x'), {"1,00"}), row({cell("Danach", 100)}, true)});
  ASSERT_EQ(c.items.size(), 2u);
  EXPECT_EQ(c.items[0].desc, "Lastschrift · Wertstellung");
  EXPECT_EQ(c.items[1].desc, std::string(77, 'x') + "...");
}

TEST(LayoutParser, TheValueDateIsNoTextOfTheBooking) {
  // The value date in a column of its own, or run into the booking text by the renderer.
  const struct {
    std::vector<nlohmann::json> cells;
    const char* desc;
  } kRows[] = {
      {{cell("15.12.", 50), cell("16.12.", 90), cell("Lastschrift", 250, 150), cell("39,90", 500)},
       "Lastschrift · Telekabel Nordost GmbH"},
      {{cell("15.12.2024", 50), cell("16.12.2024", 100), cell("Lastschrift", 250, 140), cell("39,90", 500)},
       "Lastschrift · Telekabel Nordost GmbH"},
      {{cell("15.12.", 50), cell("16.12. Lastschrift", 250, 190), cell("39,90", 500)},
       "Lastschrift · Telekabel Nordost GmbH"},
      {{cell("15.12.", 50), cell("16.12.", 90), cell("39,90", 500)}, "Telekabel Nordost GmbH"},
      // The value date in a column of its own right of the booking text.
      {{cell("15.12.", 50), cell("Lastschrift", 250, 150), cell("16.12.", 300), cell("39,90", 500)},
       "Lastschrift · Telekabel Nordost GmbH"},
      {{cell("15.12.2024", 50), cell("Lastschrift", 250, 150), cell("16.12.2024", 320), cell("39,90", 500)},
       "Lastschrift · Telekabel Nordost GmbH"},
      // A text that merely opens with a date there keeps its words.
      {{cell("15.12.", 50), cell("Lastschrift", 250, 150), cell("16.12. Abschlag", 340, 80), cell("39,90", 500)},
       "Lastschrift · 16.12. Abschlag · Telekabel Nordost GmbH"},
  };
  // The period row gives the day.month dates their year, and the row after each booking supplies
  // the last part of the description.
  for (const auto& r : kRows) {
    ParseCandidate c = parse({row({cell("Zeitraum 01.12.2024 – 31.12.2024", 300, 250)}), row(r.cells),
                              row({cell("Telekabel Nordost GmbH", 250, 150)})});
    ASSERT_EQ(c.items.size(), 1u);
    EXPECT_EQ(c.items[0].desc, r.desc) << c.items[0].raw;
  }
}

// The booking date and its text in one cell, as a document program sets a table cell that holds
// both. The front end hands such a cell over whole when it ends in an amount of the statement's
// number form; the pipeline converts English amounts in it with the rest.
TEST(LayoutParser, TheWordsAfterTheDateInItsCellAreTextOfTheBooking) {
  // The date cell ends at 250, over the text column, with the amount at 500 under Soll. In the
  // English cases 45.00 in the text becomes 45,00. A value date after a slash or a blank is
  // dropped, and digits alone leave no description.
  const struct {
    const char* name;
    const char* date_cell;
    const char* amount;  // in the debit column
    const char* other;   // a second debit, in the statement's number form
    const char* desc;
  } kCases[] = {
      {"german_amount_ends_the_text", "15.10.2024 Kartenzahlung REWE 12,50", "12,50", "3,20",
       "Kartenzahlung REWE 12,50"},
      {"english_amount_ends_the_text", "15.10.2024 Kartenzahlung USD 45.00", "41.23", "3.20",
       "Kartenzahlung USD 45,00"},
      {"value_date_after_a_slash", "15.10./16.10. Kartenzahlung REWE 12,50", "12,50", "3,20",
       "Kartenzahlung REWE 12,50"},
      {"value_date_after_a_blank", "15.10.2024 16.10.2024 Kartenzahlung USD 45.00", "41.23", "3.20",
       "Kartenzahlung USD 45,00"},
      {"only_digits_after_the_date", "15.10.2024 4711", "12,50", "3,20", ""},
  };
  for (const auto& c : kCases) {
    // parse_layout_pages runs the whole pipeline, so the English cases are converted before the
    // rows are parsed.
    LayoutParseOutput out = parse_layout_pages(one_page({
        row({cell("Zeitraum 01.10.2024 – 31.10.2024", 300, 250)}),
        row({cell("Datum", 50), cell("Text", 250), cell("Soll", 500), cell("Haben", 600)}),
        row({cell(c.date_cell, 250, 200), cell(c.amount, 500)}),
        booking("16.10.2024", "Kaffee", {c.other}),
        row({cell("17.10.2024", 50), cell("Erstattung", 250, 180), cell("5,00", 600)}),
    }));
    ASSERT_EQ(out.items.size(), 3u) << c.name;
    EXPECT_EQ(out.items[0].desc, c.desc) << c.name;
    EXPECT_EQ(out.items[0].date, "2024-10-15") << c.name;
    EXPECT_EQ(out.items[0].type, "out") << c.name;
    EXPECT_EQ(out.items[1].desc, "Kaffee") << c.name;
  }
}

// "05.03.2024   " is 13 characters, so only 107 of the text's 200 fit in the 120-character cut and
// the amount cell is lost.
TEST(LayoutParser, RawIsTheFirst120Characters) {
  ParseCandidate c = parse({booking("05.03.2024", std::string(200, 'y'), {"10,00"})});
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].raw, "05.03.2024   " + std::string(107, 'y'));
}

}  // namespace
}  // namespace morvane::pdf_layout

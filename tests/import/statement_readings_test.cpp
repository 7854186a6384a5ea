// Statement shapes as office suites and typesetters lay them out, whose text reading does not add
// up to the printed balances while the reading of their positioned text does: the window shows the
// second one for them. Each case checks both readings of the same drawn page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/positioned_statement.h"
#include "import/statement/statement_commands.h"
#include "pdf_layout/layout_fixture.h"
#include "support/temp_dir.h"

namespace morvane::import {
namespace {

using testing_pdf::Piece;
using testing_pdf::PieceRow;

// One printed booking line, with the direction it should be read as ("in" or "out") kept beside
// the amount exactly as printed.
struct Booking {
  const char* date;
  const char* text;
  const char* amount;                // as printed
  const char* type;                  // what the statement means
  const char* value_date = nullptr;  // in a column of its own
};

// One drawn statement layout with the bookings it holds. The heading's last row must be the
// opening balance row with its label first, because the test aligns the booking texts under that
// label.
struct ReadingCase {
  const char* name;
  std::vector<PieceRow> heading;  // down to the opening balance
  std::vector<Booking> bookings;
  PieceRow closing;
  // Where a booking's amount stands: the debit or the credit column, or one signed column.
  double (*amount_edge)(const Booking&);
  // With the default of 0, any value date is drawn before the booking text. The cases that leave
  // value dates unset never use this value.
  double value_date_x = 0;  // left or right of the booking text
  // The text reading finds every booking and misses only directions.
  bool text_finds_each_booking = false;
};

// Builds the page row by row: the heading, then one row per booking, then the closing balance.
// Pieces are pushed left to right, so the PDF and the JSON cells both list them in reading order.
// A value date whose column equals text_x matches neither test and is not drawn.
std::vector<PieceRow> drawn(const ReadingCase& c, double text_x) {
  std::vector<PieceRow> rows = c.heading;
  for (const Booking& b : c.bookings) {
    PieceRow row = {{58, b.date}};
    if (b.value_date && c.value_date_x < text_x) row.push_back({c.value_date_x, b.value_date});
    row.push_back({text_x, b.text});
    if (b.value_date && c.value_date_x > text_x) row.push_back({c.value_date_x, b.value_date});
    // The amount is drawn flush right, so its right edge sits on the column edge. In the
    // two-column cases that edge is 480 for a debit and 566 for a credit.
    row.push_back({c.amount_edge(b), b.amount, true});
    rows.push_back(std::move(row));
  }
  rows.push_back(c.closing);
  return rows;
}

// Each case reconciles only when every direction is read correctly. In the first case: 1250 − 850
// + 2400 − 70 − 123.45 + 45.60 − 4.12 = 2648.03. In the second, only the minus sign marks a debit,
// and the balance goes from 1000 to 2089.26. The third and fourth cases show the direction only by
// the column.
const ReadingCase kCases[] = {
    {"UnsignedDebitAndCreditColumnsWithAnIncomeWordInADebit",
     {{{57, "Kontoauszug 12/2024 vom 01.12.2024 bis 31.12.2024"}},
      {{57, "IBAN DE89 3704 0044 0532 0130 00"}},
      {},
      {{58, "Datum"}, {150, "Buchungstext"}, {430, "Belastung"}, {516, "Gutschrift"}},
      {{150, "Alter Kontostand"}, {566, "1.250,00", true}}},
     {{"01.12.2024", "Miete Dezember Wohnungsbau eG", "850,00", "out"},
      {"02.12.2024", "Gehalt Dezember Muster GmbH", "2.400,00", "in"},
      {"03.12.2024", "Lastschrift Stadtwerke Abschlag", "70,00", "out"},
      {"09.12.2024", "Kartenzahlung Supermarkt", "123,45", "out"},
      {"15.12.2024", "Gutschrift Erstattung Krankenkasse", "45,60", "in"},
      {"31.12.2024", "Rechnungsabschluss Sollzinsen", "4,12", "out"}},
     {{150, "Neuer Kontostand"}, {566, "2.648,03", true}},
     [](const Booking& b) { return std::string(b.type) == "out" ? 480.0 : 566.0; },
     0,
     true},
    {"BookingAndValueDatePairsAtTheLineStart",
     {{{57, "Kontoauszug Nr. 12/2024, 01.12.2024 bis 31.12.2024"}},
      {{57, "IBAN DE02 1203 0000 0000 2020 51"}},
      {},
      {{58, "Buchung/Wert"}, {166, "Vorgang"}, {508, "Betrag EUR"}},
      {{166, "Kontostand am 30.11.2024"}, {566, "1.000,00", true}}},
     {{"02.12./02.12.", "Lastschrift Stadtwerke Abschlag Dezember", "-70,00", "out"},
      {"03.12./03.12.", "Miete Dezember Wohnungsbau eG", "-850,00", "out"},
      {"05.12./05.12.", "Kartenzahlung Bäckerei Korn 04.12.2024", "-4,20", "out"},
      {"09.12./09.12.", "Lastschrift Telefon GmbH", "-39,99", "out"},
      {"13.12./13.12.", "Überweisung Versicherung AG", "-112,30", "out"},
      {"16.12./16.12.", "Gehalt Dezember Muster GmbH", "2.400,00", "in"},
      {"18.12./18.12.", "Kartenzahlung Drogerie", "-18,75", "out"},
      {"20.12./20.12.", "Dauerauftrag Sparen", "-200,00", "out"},
      {"23.12./23.12.", "Gutschrift Erstattung Krankenkasse", "45,60", "in"},
      {"30.12./30.12.", "Kartenzahlung Tankstelle", "-61,10", "out"}},
     {{166, "Kontostand am 31.12.2024"}, {566, "2.089,26", true}},
     [](const Booking&) { return 566.0; }},
    {"BookingAndValueDateColumnsBesideUnsignedDebitAndCreditColumns",
     {{{57, "Kontoauszug 12/2024 vom 01.12.2024 bis 31.12.2024"}},
      {{57, "IBAN DE44 5001 0517 5407 3249 31"}},
      {},
      {{58, "Bu.Tag"}, {94, "Wert"}, {130, "Buchungstext"}, {430, "Belastung"}, {516, "Gutschrift"}},
      {{130, "Alter Kontostand"}, {566, "812,40", true}}},
     {{"02.12.", "Miete Dezember Wohnungsbau eG", "850,00", "out", "02.12."},
      {"05.12.", "Kartenzahlung Bäckerei Korn", "4,20", "out", "04.12."},
      {"13.12.", "Überweisung M. Muster", "150,00", "in", "13.12."},
      {"15.12.", "Lastschrift Telekabel Nordost GmbH", "39,90", "out", "15.12."},
      {"16.12.", "Gehalt Dezember Muster GmbH", "2.400,00", "in", "16.12."},
      {"30.12.", "Abschluss Entgelt Kontoführung", "6,90", "out", "31.12."}},
     {{130, "Neuer Kontostand"}, {566, "2.461,40", true}},
     [](const Booking& b) { return std::string(b.type) == "out" ? 480.0 : 566.0; },
     94,
     true},
    {"ValueDateColumnBetweenTheBookingTextAndUnsignedDebitAndCreditColumns",
     {{{57, "Kontoauszug 12/2024 vom 01.12.2024 bis 31.12.2024"}},
      {{57, "IBAN DE75 5121 0800 1245 1261 99"}},
      {},
      {{58, "Buchungstag"}, {130, "Verwendungszweck"}, {350, "Valuta"}, {430, "Soll"}, {516, "Haben"}},
      {{130, "Alter Kontostand"}, {566, "1.500,00", true}}},
     {{"01.12.", "Lastschrift Stadtwerke Abschlag", "70,00", "out", "01.12."},
      {"03.12.", "Miete Dezember", "850,00", "out", "03.12."},
      {"06.12.", "Überweisung M. Muster", "150,00", "in", "05.12."},
      {"10.12.", "Kartenzahlung Bäckerei Korn", "4,20", "out", "09.12."},
      {"16.12.", "Gehalt Dezember Muster GmbH", "2.400,00", "in", "16.12."},
      {"30.12.", "Abschluss Entgelt Kontoführung", "6,90", "out", "31.12."}},
     {{130, "Neuer Kontostand"}, {566, "3.118,90", true}},
     [](const Booking& b) { return std::string(b.type) == "out" ? 480.0 : 566.0; },
     350},
};

// Each parameter instance gets its own temporary directory, so the PDFs written by different cases
// do not collide.
class StatementReadings : public testing::TestWithParam<ReadingCase> {
 protected:
  testing_support::TempDir dir_;
};

TEST_P(StatementReadings, OnlyThePositionedTextAddsUp) {
  const ReadingCase& c = GetParam();
  // The text column is the x of the opening balance label: 150, 166, 130 and 130 for the four
  // cases.
  std::vector<PieceRow> rows = drawn(c, c.heading.back().front().x);
  std::filesystem::path path = dir_ / "statement.pdf";
  testing_support::write_file(path, testing_pdf::positioned_pdf(rows));

  Result<PdfParseResult> text = parse_statement_pdf(path.string());
  ASSERT_TRUE(text.ok()) << text.error().text;
  EXPECT_FALSE(text.value().items.empty());
  // A case is only meaningful if the text reading fails to reconcile, so a text reading that adds
  // up fails the test.
  EXPECT_NE(text.value().saldo, "ok");
  // Only when the flag is set must the text reading match the bookings one for one. Otherwise it
  // is only required to find some items.
  if (c.text_finds_each_booking) {
    ASSERT_EQ(text.value().items.size(), c.bookings.size());
    for (size_t i = 0; i < c.bookings.size(); ++i) EXPECT_EQ(text.value().items[i].desc, c.bookings[i].text) << i;
  }

  // The same rows reach the layout reading as positioned JSON, so both readings see one drawn
  // page.
  Result<PdfParseResult> layout =
      parse_statement_layout(pdf_layout::testing_layout::pages_from(testing_pdf::positioned_layout_pages(rows)));
  ASSERT_TRUE(layout.ok()) << layout.error().text;
  EXPECT_EQ(layout.value().saldo, "ok");
  // This is an ASSERT because the loop below indexes both lists by the same i.
  ASSERT_EQ(layout.value().items.size(), c.bookings.size());
  for (size_t i = 0; i < c.bookings.size(); ++i) {
    EXPECT_EQ(layout.value().items[i].desc, c.bookings[i].text) << i;
    // On the page, "in" and "out" appear only through the column or the sign, so this checks that
    // the layout reading found the direction.
    EXPECT_EQ(layout.value().items[i].type, c.bookings[i].type) << c.bookings[i].text;
  }
}

// Each test is named after the case's name field; those names contain only letters, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(OfficeSuiteLayouts, StatementReadings, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::import

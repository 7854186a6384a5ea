/*
 * Tests pdf_parse_text on plain statement text: booking lines, continuation lines, balances,
 * accounts and year inference. Each test parses through parse_text and then checks the items, the
 * saldo verdict, the skip counts and the account key. Dates written without a year take it from
 * the statement number or period. The saldo verdict compares the opening balance plus the bookings
 * with the closing balance.
 */
#include <gtest/gtest.h>

#include <string>

#include "import/statement/statement_commands.h"
#include "import/statement_fixtures.h"

namespace morvane::import {
namespace {

// Records a failure on an error instead of stopping, so one bad parse still lets the calling test
// report its own checks.
PdfParseResult parse_text(const std::string& text) {
  Result<PdfParseResult> r = pdf_parse_text(text);
  EXPECT_TRUE(r.ok());
  return std::move(r).value();
}

TEST(PdfParseText, EmptyTextGivesAnEmptyResult) {
  // With no text, the saldo is "unknown" rather than "ok", and the skip counts are zero. The
  // expected string also fixes the key order of the serialized result.
  EXPECT_EQ(serialize_parse_result(parse_text("")),
            R"({"items":[],"saldo":"unknown","skipped":{"pending":0,"zero":0},"accounts":[],"account_key":""})");
}

TEST(PdfParseText, GermanStatementWithDebitAndCreditSuffixes) {
  PdfParseResult r = parse_text(
      "Sparkasse Musterstadt\nIBAN DE89 3704 0044 0532 0130 00\nKontoauszug Nr. 3/2024\n"
      "Buchungstag  Text  Betrag\n"
      "02.03. Lastschrift Stadtwerke 45,00 S\nAbschlag März\n"
      "04.03. Gutschrift Gehalt 2.500,00 H\n"
      "Alter Kontostand 1.000,00 H\nNeuer Kontostand 3.455,00 H\n");
  ASSERT_EQ(r.items.size(), 2u);
  // The continuation line joins the description with " · " but joins the raw text with a space.
  // The year 2024 comes from "Nr. 3/2024", and the balance check is 1000 − 45 + 2500 = 3455.
  EXPECT_EQ(r.items[0], (ParsedRow{"2024-03-02", "Lastschrift Stadtwerke · Abschlag März", 45.0, "out",
                                   "Lastschrift Stadtwerke 45,00 S Abschlag März"}));
  EXPECT_EQ(r.items[1].type, "in");
  EXPECT_EQ(r.saldo, "ok");
  EXPECT_EQ(r.account_key, "DE89370400440532013000");
  EXPECT_TRUE(r.accounts.empty());
}

TEST(PdfParseText, EnglishAmountsAreReadWhenTheyDominate) {
  // Comma thousands and dot decimals: 1000 − 1234.56 + 2500 − 12.50 = 2252.94.
  PdfParseResult r = parse_text(
      "Statement\nAlter Kontostand 1,000.00\n"
      "Card payment 03.04.2024 -1,234.56\nSalary 05.04.2024 +2,500.00\nFee 06.04.2024 -12.50\n"
      "Neuer Kontostand 2,252.94\n");
  ASSERT_EQ(r.items.size(), 3u);
  EXPECT_EQ(r.items[0].amount, 1234.56);
  EXPECT_EQ(r.items[0].type, "out");
  EXPECT_EQ(r.items[1].type, "in");
  EXPECT_EQ(r.saldo, "ok");
}

TEST(PdfParseText, SignedStatementMakesUnsignedAmountsCredits) {
  // With no balances printed, saldo stays "unknown". Because another line carries a sign, the
  // unsigned 5,00 is read as a credit.
  PdfParseResult r = parse_text("Einkauf 03.04.2024 -20,00\nRückzahlung 04.04.2024 5,00\n");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[1].type, "in");
  EXPECT_EQ(r.saldo, "unknown");
}

TEST(PdfParseText, PrintedBalanceFixesTheDirection) {
  PdfParseResult r = parse_text(
      "Kontoauszug 01.04.2024 - 30.04.2024\nAlter Kontostand 100,00\n"
      "03.04. Überweisung Max 30,00  130,00\n04.04. Kartenzahlung 10,00  120,00\nNeuer Kontostand 120,00\n");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].type, "in");  // the words say out, the balance says in
  EXPECT_EQ(r.items[1].type, "out");
  EXPECT_EQ(r.saldo, "ok");
}

TEST(PdfParseText, PendingBlocksAreCountedNotReturned) {
  PdfParseResult r = parse_text(
      "Umsätze\nMiete 01.04.2024 -850,00\nVorgemerkte Umsätze\nKino 29.04.2024 -12,00\nTank 30.04.2024 -60,00\n"
      "Seite 2 von 2\nRundung 30.04.2024 0,00\n");
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.skipped, (SkipCounts{2, 1}));
}

TEST(PdfParseText, PageHeadersEndBookingsAndStayOutOfDescriptions) {
  PdfParseResult r = parse_text(
      "Kontoauszug 01.04.2024 - 30.04.2024\n03.04. Miete 850,00 S\nWohnung\nSeite 2 von 3\nBuchungstag Wert Text\n"
      "04.04. Strom 45,00 S\n");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].desc, "Miete · Wohnung");
  EXPECT_EQ(r.items[1].desc, "Strom");
}

TEST(PdfParseText, StatementPeriodAcrossTheYearEnd) {
  // A dd.mm. date takes the year of the period it falls in: December gives 2023 and January gives
  // 2024.
  PdfParseResult r = parse_text("Kontoauszug 01.12.2023 – 31.01.2024\n28.12. Miete 850,00 S\n03.01. Miete 850,00 S\n");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].date, "2023-12-28");
  EXPECT_EQ(r.items[1].date, "2024-01-03");
}

TEST(PdfParseText, TwoAccountsAreNotSplitHere) {
  PdfParseResult r = parse_text(testing_statements::kTwoAccounts);
  // Three current-account bookings plus one savings booking give 4 items in one list. The key
  // comes from the first IBAN.
  EXPECT_EQ(r.items.size(), 4u);
  EXPECT_EQ(r.saldo, "mismatch");
  EXPECT_TRUE(r.accounts.empty());
  EXPECT_EQ(r.account_key, "DE89370400440532013000");
}

TEST(PdfParseText, AccountKeys) {
  const std::string bookings = "Kontoauszug Nr. 1/2024\n02.01. Miete 850,00 S\n";
  // A card gives "KARTE-" plus its last four digits, and a Kontonummer gives its digits without
  // spaces. An IBAN printed only after the bookings yields no key.
  EXPECT_EQ(parse_text("Kreditkarte 4111 **** **** 4242\n" + bookings).account_key, "KARTE-4242");
  EXPECT_EQ(parse_text("Kontonummer: 12 345 678\n" + bookings).account_key, "12345678");
  EXPECT_EQ(parse_text(bookings + "IBAN DE89370400440532013000\n").account_key, "");
}

TEST(PdfParseText, InvalidUtf8IsReadAsReplacementCharacters) {
  PdfParseResult r = parse_text(
      "Kontoauszug Nr. 1/2024\n02.01. Mi\xff"
      "ete 850,00 S\n\xc3\n03.01. Abo\xe2\x82 12,00 H\n");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].desc, "Mi\uFFFDete · \uFFFD");
  EXPECT_EQ(r.items[1].desc, "Abo\uFFFD\uFFFD");  // one for each stray byte
}

TEST(PdfParseText, GeneratedStatementReconciles) {
  PdfParseResult r = parse_text(testing_statements::generated_statement(3, 40));
  // 3 pages of 40 gives 120 bookings. Booking n = 0 is a credit (0 % 5 == 0), and its reference
  // line contributes only "Kundennummer 4000" to the description.
  EXPECT_EQ(r.items.size(), 120u);
  EXPECT_EQ(r.saldo, "ok");
  EXPECT_EQ(r.items[0].desc, "Gutschrift Erstattung Nr. 0 · Kundennummer 4000");
}

}  // namespace
}  // namespace morvane::import

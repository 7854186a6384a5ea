/*
 * Checks the layout path of statement import: cell rows built as JSON go through pages_from and
 * parse_statement_layout, and each test checks the bookings, their direction, the reconciliation
 * or the split into accounts.
 */
#include <gtest/gtest.h>

#include <string>

#include "import/statement/statement_commands.h"
#include "pdf_layout/layout_fixture.h"

namespace morvane::import {
namespace {

using namespace pdf_layout::testing_layout;

// One booking row at the x positions 60, 300 and 500 of the header columns used here.
nlohmann::json booking(const char* date, const char* text, const char* amount) {
  return row({cell(date, 60), cell(text, 300, 220), cell(amount, 500)});
}

// Two accounts on two pages, each with its own opening and closing balance.
nlohmann::json two_account_pages() {
  // Both pages reconcile: the first goes 1.000,00 − 850,00 + 2.000,00 = 2.150,00, the second
  // 5.000,00 + 12,50 = 5.012,50.
  return nlohmann::json::array(
      {page({row({cell("Kontoauszug 01.03.2024 - 31.03.2024", 300, 280)}), row({cell("Girokonto", 100)}, true),
             row({cell("IBAN", 60), cell("DE89 3704 0044 0532 0130 00", 300, 220)}),
             row({cell("Alter Kontostand", 150), cell("1.000,00", 500)}),
             row({cell("Datum", 60), cell("Text", 300), cell("Betrag", 500)}),
             booking("05.03.2024", "Lastschrift Miete", "-850,00"),
             booking("06.03.2024", "Gutschrift Gehalt", "+2.000,00"),
             row({cell("Neuer Kontostand", 150), cell("2.150,00", 500)})}),
       page({row({cell("Tagesgeld", 100)}), row({cell("IBAN", 60), cell("DE02 1203 0000 0000 2020 51", 300, 220)}),
             row({cell("Alter Kontostand", 150), cell("5.000,00", 500)}), booking("31.03.2024", "Zinsen", "+12,50"),
             row({cell("Neuer Kontostand", 150), cell("5.012,50", 500)})})});
}

PdfParseResult parse(const nlohmann::json& pages) {
  Result<PdfParseResult> r = parse_statement_layout(pages_from(pages));
  EXPECT_TRUE(r.ok());
  return std::move(r).value();
}

TEST(PdfParseLayout, EmptyPagesGiveAnEmptyResult) {
  EXPECT_EQ(serialize_parse_result(parse(nlohmann::json::array())),
            R"({"items":[],"saldo":"unknown","skipped":{"pending":0,"zero":0},"accounts":[],"account_key":""})");
}

// Each label is the account heading plus the last four digits of its IBAN (…0130 00 gives …3000),
// and the top level takes the items and key of the first account.
TEST(PdfParseLayout, TwoAccountsAreSplitOnTheirPages) {
  PdfParseResult r = parse(two_account_pages());
  ASSERT_EQ(r.accounts.size(), 2u);
  EXPECT_EQ(r.accounts[0].label, "Girokonto …3000");
  EXPECT_EQ(r.accounts[0].items.size(), 2u);
  EXPECT_EQ(r.accounts[0].saldo, "ok");
  EXPECT_EQ(r.accounts[1].label, "Tagesgeld …2051");
  EXPECT_EQ(r.accounts[1].saldo, "ok");
  EXPECT_EQ(r.items, r.accounts[0].items);
  EXPECT_EQ(r.account_key, "DE89370400440532013000");
  EXPECT_EQ(r.saldo, "ok");
}

TEST(PdfParseLayout, AStatementThatReconcilesIsNotSplit) {
  nlohmann::json pages = two_account_pages();
  // Erasing index 1 drops the second page, leaving one reconciling account, which gives no account
  // list.
  pages.erase(1);
  PdfParseResult r = parse(pages);
  EXPECT_TRUE(r.accounts.empty());
  EXPECT_EQ(r.saldo, "ok");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].type, "out");
  EXPECT_EQ(r.items[1].type, "in");
}

// The direction comes from the column the amount stands under, not from the text: the 850,00 at x
// 500 under Soll is out even beside «Gutschrift», and the 20,00 at x 600 under Haben is in; with
// no balance lines the saldo stays unknown.
TEST(PdfParseLayout, DebitAndCreditColumnsGiveTheDirection) {
  PdfParseResult r = parse(nlohmann::json::array({page({
      row({cell("Datum", 60), cell("Text", 300), cell("Soll", 500), cell("Haben", 600)}),
      booking("05.03.2024", "Gutschrift Erstattung", "850,00"),
      row({cell("06.03.2024", 60), cell("Einkauf", 300, 220), cell("20,00", 600)}),
  })}));
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].type, "out");
  EXPECT_EQ(r.items[1].type, "in");
  EXPECT_EQ(r.saldo, "unknown");
}

}  // namespace
}  // namespace morvane::import

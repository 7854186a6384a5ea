/*
 * Tests split_accounts_text, which cuts a statement covering several accounts into sections, one
 * per account, each checked against its own balances. The split applies only when the whole
 * statement fails to reconcile. A section with no closing balance, or only one section with rows,
 * gives no split.
 */
#include "import/statement/account_split.h"

#include <gtest/gtest.h>

#include <string>

#include "import/statement_fixtures.h"
#include "pdf_generic/balance.h"
#include "pdf_generic/parser_choice.h"

namespace morvane::import {
namespace {

// The rows of the whole statement come from choose_parse over the same text. saldo defaults to
// "mismatch" because only then is a split attempted.
std::vector<AccountSection> split(const std::string& text, const char* saldo = "mismatch") {
  std::vector<ParsedRow> items = pdf_generic::choose_parse(text).items;
  return split_accounts_text(pdf_generic::split_lines(text), saldo, items);
}

TEST(SplitAccountsText, TwoAccountsEachReconcile) {
  std::vector<AccountSection> sections = split(testing_statements::kTwoAccounts);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].label, "Girokonto …3000");
  EXPECT_EQ(sections[0].key, "DE89370400440532013000");
  EXPECT_EQ(sections[0].items.size(), 3u);
  EXPECT_EQ(sections[0].saldo, "ok");
  EXPECT_EQ(sections[1].label, "Tagesgeld …2051");
  ASSERT_EQ(sections[1].items.size(), 1u);
  EXPECT_EQ(sections[1].items[0].date, "2023-12-31");  // the period line is put in front of the second section
  EXPECT_EQ(sections[1].saldo, "ok");
}

TEST(SplitAccountsText, AStatementThatReconcilesIsNotSplit) {
  EXPECT_TRUE(split(testing_statements::kTwoAccounts, "ok").empty());
}

TEST(SplitAccountsText, AMissingSectionBalanceAbandonsTheSplit) {
  std::string text = testing_statements::kTwoAccounts;
  // The 27 characters replaced are exactly the second section's closing balance line, leaving that
  // section with nothing to check against.
  text.replace(text.find("Neuer Kontostand 5.012,50 H"), 27, "Ende");
  EXPECT_TRUE(split(text).empty());
}

TEST(SplitAccountsText, OneSectionWithRowsIsNoSplit) {
  std::string text = testing_statements::kTwoAccounts;
  // Replacing the second section's only row (21 characters) leaves just one section with rows.
  text.replace(text.find("31.12. Zinsen 12,50 H"), 21, "Keine Umsätze");
  EXPECT_TRUE(split(text).empty());
}

TEST(SplitAccountsText, SectionsBorrowDirectionsFromTheWholeStatement) {
  // Inside its own section «Erstattung 30,00» has no balance to fix its direction; the whole
  // statement read it as a credit.
  const std::string text =
      "Kontoauszug 01.03.2024 - 31.03.2024\nGirokonto\nAlter Kontostand 100,00\n05.03. Erstattung 30,00\n"
      "Neuer Kontostand 130,00\n\nTagesgeld\nAlter Kontostand 10,00\n06.03. Zinsen 1,00 H\nNeuer Kontostand 11,00\n";
  // The whole-statement rows are given directly: the refund of 30 is marked "in".
  std::vector<ParsedRow> whole = {ParsedRow{"2024-03-05", "x", 30, "in", "x"},
                                  ParsedRow{"2024-03-06", "y", 1, "in", "y"}};
  std::string bent = text;
  // "Einkauf   " keeps the same length as "Erstattung". The section must still take "in" from the
  // whole statement, and 100 + 30 = 130 then reconciles.
  bent.replace(bent.find("Erstattung"), 10, "Einkauf   ");
  std::vector<AccountSection> sections = split_accounts_text(pdf_generic::split_lines(bent), "mismatch", whole);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].items.at(0).type, "in");
  EXPECT_EQ(sections[0].saldo, "ok");
}

}  // namespace
}  // namespace morvane::import

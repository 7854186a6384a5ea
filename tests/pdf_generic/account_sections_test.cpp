/*
 * Pins split_account_sections, which cuts a statement's lines into per-account spans, each running
 * from an opening-balance line through its closing-balance line. A span's start moves up over
 * heading lines above its opening line, and the span carries a half-open line range. Its key is an
 * identifier found in the span or in the preamble. Its label is the account type plus the key's
 * last four digits, or Konto (n) without a type. Spans that continue one account are merged.
 */
#include "pdf_generic/account_sections.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf_generic/balance.h"

namespace morvane::pdf_generic {
namespace {

std::vector<SectionSpan> sections_of(const std::string& text) { return split_account_sections(split_lines(text)); }

// The trailing numbers are the line indices that start and end refer to.
const char kTwoAccounts[] =
    "Musterbank AG\n"                        // 0
    "Kontoauszug 01.12.2023 – 31.01.2024\n"  // 1
    "\n"                                     // 2
    "Girokonto\n"                            // 3
    "IBAN DE89 3704 0044 0532 0130 00\n"     // 4
    "Alter Kontostand 1.000,00 H\n"          // 5
    "15.12. Lastschrift Miete 850,00 S\n"    // 6
    "Neuer Kontostand 150,00 H\n"            // 7
    "\n"                                     // 8
    "Tagesgeld\n"                            // 9
    "IBAN DE02 1203 0000 0000 2020 51\n"     // 10
    "Alter Kontostand 5.000,00 H\n"          // 11
    "31.12. Zinsen 12,50 H\n"                // 12
    "Neuer Kontostand 5.012,50 H\n";         // 13

TEST(AccountSections, TwoAccountsWithHeadsAndKeys) {
  // The first span begins at 0 and ends where the second account's heading begins (index 9), so
  // the blank index 8 stays with the first span; end 14 is one past the last index.
  EXPECT_EQ(sections_of(kTwoAccounts),
            (std::vector<SectionSpan>{{"DE89370400440532013000", "Girokonto …3000", 0, 9},
                                      {"DE02120300000000202051", "Tagesgeld …2051", 9, 14}}));
}

TEST(AccountSections, FewerThanTwoStartsGiveNothing) {
  // One opening and closing pair yields an empty list rather than a single span.
  EXPECT_TRUE(sections_of("Alter Kontostand 1,00\n01.01. x 1,00 S\nNeuer Kontostand 0,00\n").empty());
  // A second opening line before any closing line starts nothing.
  EXPECT_TRUE(sections_of("Alter Kontostand 1,00\nSaldo alt 2,00\nNeuer Kontostand 0,00\n").empty());
}

TEST(AccountSections, TheWalkUpStopsAtBookingsAmountsPageHeadersAndClosingLines) {
  // Each stopper sits between Kreditkarte and the second opening line. The walk up halts at it, so
  // the second span starts at index 5, the opening line itself, and Kreditkarte gives no label.
  for (const char* stopper : {"01.02. Miete 1,00 S", "Summe 12,00", "Seite 2", "Neuer Saldo 3,00"}) {
    std::string text = std::string("Alter Kontostand 1,00\n01.01. x 1,00 S\nNeuer Kontostand 0,00\nKreditkarte\n") +
                       stopper + "\nAlter Kontostand 7,00\n02.01. y 1,00 S\nNeuer Kontostand 6,00\n";
    std::vector<SectionSpan> spans = sections_of(text);
    ASSERT_EQ(spans.size(), 2u) << stopper;
    EXPECT_EQ(spans[1].start, 5u) << stopper;
    EXPECT_EQ(spans[1].label, "Konto (2)") << stopper;
  }
}

TEST(AccountSections, AtMostFiveHeadingLinesJoin) {
  std::string text =
      "Alter Kontostand 1,00\n01.01. x 1,00 S\nNeuer Kontostand 0,00\nTagesgeld\nb\nc\nd\ne\nf\n"
      "Alter Kontostand 9,00\n02.01. y 1,00 S\nNeuer Kontostand 8,00\n";
  std::vector<SectionSpan> spans = sections_of(text);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].start, 4u);
  EXPECT_EQ(spans[0].end, 4u);  // the sixth heading line, «Tagesgeld», stays with the first section
  EXPECT_EQ(spans[1].label, "Konto (2)");
}

TEST(AccountSections, ContinuedAccountsMerge) {
  const std::string page =
      "Girokonto DE89370400440532013000\nAlter Kontostand 1,00\n01.01. x 1,00 S\nNeuer Kontostand 0,00\n";
  // Two spans with the same IBAN become one span covering both pages (end 8).
  std::vector<SectionSpan> same_iban = sections_of(page + page);
  ASSERT_EQ(same_iban.size(), 1u);
  EXPECT_EQ(same_iban[0].end, 8u);

  const std::string first = "Alter Kontostand 10,00\n01.01. x 1,00 S\nNeuer Kontostand 9,00\n";
  // Without keys, a span counts as a continuation only when its opening balance equals the
  // previous closing balance: 9,00 after 9,00 merges, while 9,01 gives two spans.
  std::vector<SectionSpan> carried =
      sections_of(first + "Alter Kontostand 9,00\n02.01. y 1,00 S\nNeuer Kontostand 8,00\n");
  ASSERT_EQ(carried.size(), 1u);
  std::vector<SectionSpan> apart =
      sections_of(first + "Alter Kontostand 9,01\n02.01. y 1,00 S\nNeuer Kontostand 8,01\n");
  ASSERT_EQ(apart.size(), 2u);
  EXPECT_EQ(apart[0].label, "Konto (1)");
  EXPECT_EQ(apart[1].label, "Konto (2)");
}

TEST(AccountSections, PreambleIdentifierGivesTheKeyByItsLabel) {
  // The preamble lists labels with their IBANs. A section whose heading matches one of those
  // labels gets that key, and its label shrinks to the account type plus the last four digits.
  std::string text =
      "Sparkonto Plus: DE02120300000000202051\nGirokonto: DE89370400440532013000\n"
      "Seite 1\nGirokonto\nAlter Kontostand 1,00\n01.01. x 1,00 S\nNeuer Kontostand 0,00\n"
      "Sparkonto Plus\nAlter Kontostand 5,00\n02.01. y 1,00 H\nNeuer Kontostand 6,00\n";
  std::vector<SectionSpan> spans = sections_of(text);
  ASSERT_EQ(spans.size(), 2u);
  // The page header keeps the preamble out of the first head; its labels name the sections.
  EXPECT_EQ(spans[0].key, "DE89370400440532013000");
  EXPECT_EQ(spans[0].start, 0u);
  EXPECT_EQ(spans[1].key, "DE02120300000000202051");
  EXPECT_EQ(spans[1].label, "Sparkonto …2051");
}

TEST(AccountSections, AccountTypeTableOrderDecides) {
  std::string text =
      "Girokonto und Tagesgeld\nAlter Kontostand 1,00\n01.01. x 1,00 S\nNeuer Kontostand 0,00\n"
      "Tagesgeld\nAlter Kontostand 5,00\n02.01. y 1,00 H\nNeuer Kontostand 6,00\n";
  std::vector<SectionSpan> spans = sections_of(text);
  ASSERT_EQ(spans.size(), 2u);
  // A heading naming two account types yields only one as the label, and with no key the label
  // carries no digit suffix.
  EXPECT_EQ(spans[0].label, "Girokonto");
  EXPECT_EQ(spans[1].label, "Tagesgeld");
}

}  // namespace
}  // namespace morvane::pdf_generic

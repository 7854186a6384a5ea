/*
 * Checks parse_single_lines, which takes a line ending in a full date and an amount as a booking,
 * its text before the date as description and the whole line as raw. Unsigned amounts take their
 * direction from signed amounts elsewhere or from income words. Pending blocks and zero amounts
 * are counted apart, and neighbouring lines can give a description.
 */
#include "pdf_generic/single_line_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::pdf_generic {
namespace {

TEST(SingleLines, PrefixIsTheDescriptionAndTheLineIsRaw) {
  ParseCandidate c = parse_single_lines("Kartenzahlung Supermarkt 05.03.2024 -23,45\n");
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0], (ParsedRow{"2024-03-05", "Kartenzahlung Supermarkt", 23.45, "out",
                                   "Kartenzahlung Supermarkt 05.03.2024 -23,45"}));
}

TEST(SingleLines, ValueDateAndCurrencyArePassedOver) {
  ParseCandidate c = parse_single_lines("05.03.24 06.03.24 +1.500,00 EUR\n");
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].date, "2024-03-05");
  EXPECT_EQ(c.items[0].amount, 1500.0);
  EXPECT_EQ(c.items[0].type, "in");
}

// No sign anywhere gives "out"; "Gehalt" gives "in"; a minus-signed amount on another line, here a
// balance line, makes the unsigned one "in".
TEST(SingleLines, UnsignedDirectionFromTheStatementOrTheWords) {
  EXPECT_EQ(parse_single_lines("05.03.2024 1.500,00\n").items.at(0).type, "out");
  EXPECT_EQ(parse_single_lines("Gehalt März 05.03.2024 1.500,00\n").items.at(0).type, "in");
  EXPECT_EQ(parse_single_lines("05.03.2024 1.500,00\nSaldo 06.03.2024 −2,00\n").items.at(0).type, "in");
}

// Only the last line qualifies: text after the amount, a one-digit day, month 13, a link and a
// carry-over line are rejected without being counted, while day 31 in April goes unchecked.
TEST(SingleLines, LinesThatDoNotQualify) {
  ParseCandidate c = parse_single_lines(
      "05.03.2024 -23,45 Ref.\n5.3.2024 -23,45\n05.13.2024 -10,00\nhttps://bank.example 05.03.2024 1,00\n"
      "Übertrag 05.03.2024 5,00\n31.04.2024 -10,00\n");
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].date, "2024-04-31");
  EXPECT_EQ(c.skipped, (SkipCounts{0, 0}));
}

TEST(SingleLines, PendingBlockUpToAPageHeaderIsCounted) {
  ParseCandidate c = parse_single_lines(
      "VOR MERKUNGEN\n05.03.2024 -23,45\n06.03.2024 0,00\nSeite 2\n07.03.2024 -1,00\n08.03.2024 0,00\n");
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].date, "2024-03-07");
  // The spaced heading opens a block of two pending lines, zero amount included, that "Seite 2"
  // ends; the later zero amount counts in the second field.
  EXPECT_EQ(c.skipped, (SkipCounts{2, 1}));
  ParseCandidate open = parse_single_lines("Vorgemerkte Umsätze\n05.03.2024 -23,45\n06.03.2024 -1,00\n");
  EXPECT_EQ(open.items.size(), 2u);
  EXPECT_EQ(open.skipped.pending, 0u);
}

// Lines above a booking join with " · "; a line below goes to the booking above only when a blank
// line closes it, otherwise to the next booking.
TEST(SingleLines, LinesAboveAndLinesClosedByABlankLineBelow) {
  ParseCandidate c = parse_single_lines(
      "Supermarkt\nKartenzahlung\n05.03.2024 -23,45\n06.03.2024 -10,00\nDrogerie\nhttps://x.example\n\n");
  ASSERT_EQ(c.items.size(), 2u);
  EXPECT_EQ(c.items[0].desc, "Supermarkt · Kartenzahlung");
  EXPECT_EQ(c.items[1].desc, "Drogerie");
  ParseCandidate unclosed = parse_single_lines("05.03.2024 -23,45\nSupermarkt\n06.03.2024 -10,00\n");
  ASSERT_EQ(unclosed.items.size(), 2u);
  EXPECT_EQ(unclosed.items[0].desc, "");
  EXPECT_EQ(unclosed.items[1].desc, "Supermarkt");
}

// The balance line cuts off "Alt" above it and the EREF line is dropped, leaving the line's own
// prefix.
TEST(SingleLines, BalanceLineEndsTheLinesAboveAndReferencesGo) {
  ParseCandidate c = parse_single_lines("Alt\nSaldo neu 5,00\nEREF: 4711\nMiete 05.03.2024 -850,00\n");
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].desc, "Miete");
}

}  // namespace
}  // namespace morvane::pdf_generic

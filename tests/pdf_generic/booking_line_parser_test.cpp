/*
 * Pins parse_booking_lines, which turns statement text into ParsedRows of ISO date, description,
 * amount, direction and raw text, and counts skipped bookings. A booking starts at a dd.mm. date,
 * and description text can come from the lines after it and from up to three lines above, joined
 * with " · ". Direction comes from the H/S suffix, the running balance, minus signs elsewhere in
 * the text, or the booking's wording. Years come from the statement period.
 */
#include "pdf_generic/booking_line_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::pdf_generic {
namespace {

// A statement whose period runs across the year end, so that dates without a year complete.
std::string statement(const std::string& body) { return "Kontoauszug 01.12.2023 – 31.01.2024\n" + body; }

TEST(BookingLines, AmountSuffixBalanceAndContinuation) {
  ParseCandidate c =
      parse_booking_lines(statement("05.01. 05.01. Lastschrift Stadtwerke 45,00 S  1.955,00 H\nAbschlag Januar\n"));
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0], (ParsedRow{"2024-01-05", "Lastschrift Stadtwerke · Abschlag Januar", 45.0, "out",
                                   "Lastschrift Stadtwerke 45,00 S  1.955,00 H Abschlag Januar"}));
}

TEST(BookingLines, BalanceReversesAnUndecidedDirection) {
  const std::string opening = "Alter Kontostand 2.000,00 H\n";
  // An unmarked amount followed, after two blanks, by a balance is settled by arithmetic: 2000 +
  // 850 = 2850, so the booking is in.
  ParseCandidate income = parse_booking_lines(statement(opening + "06.01. Gutschrift Lohn 850,00  2.850,00\n"));
  ASSERT_EQ(income.items.size(), 1u);
  EXPECT_EQ(income.items[0].type, "in");
  ParseCandidate purchase = parse_booking_lines(statement(opening + "06.01. Einkauf 850,00  2.850,00\n"));
  ASSERT_EQ(purchase.items.size(), 1u);
  EXPECT_EQ(purchase.items[0].type, "in");  // 2000 − 850 misses, 2000 + 850 hits
  ParseCandidate single_blank = parse_booking_lines(statement(opening + "06.01. Einkauf 850,00 2.850,00\n"));
  ASSERT_EQ(single_blank.items.size(), 1u);
  EXPECT_EQ(single_blank.items[0].type, "out");  // one blank: no balance
}

TEST(BookingLines, AMinusAmountAnywhereMakesUnsignedAmountsCredits) {
  const std::string body = "03.01. Einkauf 12,00\nGebühr -12,50\n";
  // The -12,50 on a later line makes the unsigned amount count as a credit; without it, Einkauf is
  // out and Gehalt is in.
  EXPECT_EQ(parse_booking_lines(statement(body)).items.at(0).type, "in");
  EXPECT_EQ(parse_booking_lines(statement("03.01. Einkauf 12,00\n")).items.at(0).type, "out");
  EXPECT_EQ(parse_booking_lines(statement("03.01. Gehalt 12,00\n")).items.at(0).type, "in");
}

TEST(BookingLines, PeriodLinesAreSkippedWithoutConsumingLines) {
  ParseCandidate c = parse_booking_lines(
      statement("01.01.2024 – 31.01.2024\nMiete 850,00 S\n01.01.2024 - 31.01.2024\n01.01. bis 31.01.\n"
                "01.01. -12,50 Gebühr\n"));
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].amount, 12.5);
  EXPECT_EQ(c.items[0].type, "out");
  EXPECT_EQ(c.items[0].desc, "");  // text after the amount is not description; the line above is a period line
}

TEST(BookingLines, YearsFromThePeriodTheLineOrNowhere) {
  ParseCandidate c =
      parse_booking_lines(statement("31.12. Zinsen 1,23 H\n02.01. Miete 850,00 S\n31.02.24 Miete 850,00 S\n"));
  ASSERT_EQ(c.items.size(), 3u);
  EXPECT_EQ(c.items[0].date, "2023-12-31");
  EXPECT_EQ(c.items[1].date, "2024-01-02");
  EXPECT_EQ(c.items[2].date, "2024-02-31");
  EXPECT_TRUE(parse_booking_lines("02.01. Miete 850,00 S\n").items.empty());
}

TEST(BookingLines, ImpossibleMonthDropsTheBookingWithItsLines) {
  // Month 13 rejects the booking, and the following Zeile line goes with it instead of reaching
  // the Strom booking.
  ParseCandidate c = parse_booking_lines(statement("01.13. Miete 850,00 S\nZeile\n05.01. Strom 45,00 S\n"));
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].desc, "Strom");
}

TEST(BookingLines, ZeroAmountsAreCounted) {
  ParseCandidate c = parse_booking_lines(statement("03.01. Rundung 0,00 H\n"));
  EXPECT_TRUE(c.items.empty());
  // A zero amount gives no row and is counted in the second SkipCounts field.
  EXPECT_EQ(c.skipped, (SkipCounts{0, 1}));
}

TEST(BookingLines, LookBackTakesAtMostThreeLinesAbove) {
  ParseCandidate c =
      parse_booking_lines(statement("\nSupermarkt\nKartenzahlung\n03.01. 12,00 S\n\nA\nB\nC\nD\n04.01. 1,00 S\n"));
  ASSERT_EQ(c.items.size(), 2u);
  EXPECT_EQ(c.items[0].desc, "Supermarkt · Kartenzahlung");
  EXPECT_EQ(c.items[1].desc, "B · C · D");
}

TEST(BookingLines, ReferencesAreRemovedWithoutDoubledSeparators) {
  ParseCandidate c =
      parse_booking_lines(statement("03.01. Lastschrift 850,00 S\nEREF: 123456 Miete Januar\nMREF: M-1\nVermieter\n"));
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].desc, "Lastschrift · Miete Januar · Vermieter");
}

TEST(BookingLines, LongDescriptionAndRawAreCut) {
  std::string words;
  for (int i = 0; i < 20; ++i) words += " Wort" + std::to_string(i);
  ParseCandidate c = parse_booking_lines(statement("03.01." + words + " 12,00 S" + words + "\n"));
  ASSERT_EQ(c.items.size(), 1u);
  // The description is cut to 80 bytes ending in ..., and raw text to 120 bytes.
  EXPECT_EQ(c.items[0].desc.size(), 80u);
  EXPECT_EQ(c.items[0].desc.substr(77), "...");
  EXPECT_EQ(c.items[0].raw.size(), 120u);
}

TEST(BookingLines, PageHeaderAndBalanceLinesEndABookingAndAreExaminedAgain) {
  ParseCandidate c =
      parse_booking_lines(statement("03.01. Miete 850,00 S\nSeite 2 von 3\nnoch Text\n04.01. Strom 45,00 S\nSaldo neu "
                                    "1.234,56 H\n05.01. Gas 5,00 S\n"));
  ASSERT_EQ(c.items.size(), 3u);
  EXPECT_EQ(c.items[0].desc, "Miete");
  EXPECT_EQ(c.items[1].desc, "Strom");
  EXPECT_EQ(c.items[2].desc, "Gas");
}

TEST(BookingLines, AmountOnALowerLineAndEmptyLineEndsTheText) {
  // The amount may sit lines below the date. Text before it and the line after it join the
  // description, and the blank line ends the description, but raw text still takes Ignoriert.
  ParseCandidate c = parse_booking_lines(statement("03.01. Dauerauftrag\nMiete\n850,00 S\nWohnung\n\nIgnoriert\n"));
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].desc, "Dauerauftrag · Miete · Wohnung");
  EXPECT_EQ(c.items[0].raw, "Dauerauftrag Miete 850,00 S Wohnung Ignoriert");
}

}  // namespace
}  // namespace morvane::pdf_generic

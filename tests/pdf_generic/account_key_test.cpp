/*
 * Pins how find_account_key picks the key of a statement's own account, and how scan_account_ids
 * reports identifiers with kind and position. Keys are IBANs without spaces, digit-only account
 * numbers, or KARTE- plus the last four digits of a masked card. An empty key means no identifier
 * counted.
 */
#include "pdf_generic/account_key.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::pdf_generic {
namespace {

// Each row holds a statement text and the expected key, with "" when none should be found.
struct KeyCase {
  const char* name;
  std::string text;
  const char* key;
};

// The rules these rows fix are as follows. An IBAN on the same line as Empfänger is skipped, but
// on the next line it counts. Unmasked card digits are no card. Anything from the first booking
// line on is ignored. An IBAN wins over an earlier account number, and of two IBANs the first
// wins.
const KeyCase kKeyCases[] = {
    {"iban_with_spaces", "Konto DE89 3704 0044 0532 0130 00\n05.01. Miete 1,00 S\n", "DE89370400440532013000"},
    {"iban_without_spaces", "IBAN: DE89370400440532013000\n", "DE89370400440532013000"},
    {"payee_iban_is_not_ours", "Empfänger Max Muster DE89 3704 0044 0532 0130 00\n", ""},
    {"payee_on_the_line_above_does_not_count", "Empfänger\nDE89 3704 0044 0532 0130 00\n", "DE89370400440532013000"},
    {"masked_card", "Karte 4111 **** **** 1234\n", "KARTE-1234"},
    {"twelve_x_then_digits", "Kartennummer XXXXXXXXXXXX5678\n", "KARTE-5678"},
    {"unmasked_digits_are_no_card", "Nummer 4111 1111 1111 1234\n", ""},
    {"kontonummer_colon", "Kontonummer: 1234 5678 90\n", "1234567890"},
    {"konto_nr", "Konto-Nr. 1234567890\n", "1234567890"},
    {"account_number", "Account number 12 34 56 78\n", "12345678"},
    {"iban_beats_earlier_account_number", "Kontonummer 1234567890\nx\ny\nz\nDE89 3704 0044 0532 0130 00\n",
     "DE89370400440532013000"},
    {"identifiers_after_first_booking_are_ignored", "Kontoauszug\n05.01. Miete 850,00 S\nDE89370400440532013000\n", ""},
    {"first_line_is_a_booking", "05.01. Miete 850,00 S DE89370400440532013000\n", ""},
    {"first_of_two_ibans", "DE89370400440532013000 DE02120300000000202051\n", "DE89370400440532013000"},
};

class FindAccountKey : public testing::TestWithParam<KeyCase> {};
TEST_P(FindAccountKey, MatchesTable) { EXPECT_EQ(find_account_key(GetParam().text), GetParam().key); }
INSTANTIATE_TEST_SUITE_P(All, FindAccountKey, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanAccountIds, KindsInPriorityOrderWithPositions) {
  std::vector<AccountIdHit> hits = scan_account_ids(
      account_id_regexes(), "Kontonummer 1234567 Karte 4111 **** **** 9876 IBAN DE89370400440532013000");
  // Hits come out in kind priority, IBAN then card then account number, not in text order: the
  // account number at offset 0 comes last.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].kind, AccountIdKind::kIban);
  EXPECT_EQ(hits[0].position, 51u);
  EXPECT_EQ(hits[1], (AccountIdHit{"KARTE-9876", AccountIdKind::kCard, 25u}));
  EXPECT_EQ(hits[2], (AccountIdHit{"1234567", AccountIdKind::kAccountNumber, 0u}));
}

}  // namespace
}  // namespace morvane::pdf_generic

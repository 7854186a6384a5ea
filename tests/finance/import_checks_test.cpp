/*
 * Checks the validation applied to imported rows, the plain number formatting, and the two log
 * lines an import writes. A parameter table pairs rows built by import_tx with the verdict
 * passes_import_checks must give, and names each case so that a failure names the rule it broke.
 * The remaining tests pin the exact text of plain_number_text, skipped_tx_log_text and
 * import_summary_log_text.
 */
#include "finance/import_checks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvane::finance {
namespace {

// Only date, desc, amount and type are set, the four fields the table varies; every other field
// keeps the Tx default.
Tx import_tx(std::string date, double amount = 10, std::string desc = "Einkauf", std::string type = "out") {
  Tx t;
  t.date = std::move(date);
  t.desc = std::move(desc);
  t.amount = amount;
  t.type = std::move(type);
  return t;
}

// One table row: a name that also serves as the test's suffix, the row to check, and whether it
// must pass.
struct CheckCase {
  const char* name;
  Tx row;
  bool passes;
};

// The date cases show that only the length and the dashes are tested, not the calendar, so
// "2024-13-45" and "9999-xx-xx" pass. "é123-01-2" passes because it is ten bytes long (é takes
// two) and its dashes sit at the fifth and eighth characters. Amounts must be above 0 and at most
// 10,000,000, and NaN fails. Spaces, tabs and U+3000 count as blank. The type must be exactly
// lower-case "in" or "out".
const CheckCase kCheckCases[] = {
    {"ordinary_row", import_tx("2024-03-15"), true},
    {"nine_byte_date", import_tx("2024-3-15"), false},
    {"eleven_byte_date", import_tx("2024-03-150"), false},
    {"german_date", import_tx("15.03.2024"), false},
    {"slashes", import_tx("2024/03/15"), false},
    {"only_length_and_dash_are_tested", import_tx("2024-13-45"), true},
    {"letters_pass_too", import_tx("9999-xx-xx"), true},
    {"fifth_character_not_byte", import_tx("é123-01-2"), true},
    {"amount_zero", import_tx("2024-03-15", 0), false},
    {"amount_negative", import_tx("2024-03-15", -5), false},
    {"amount_above_ten_million", import_tx("2024-03-15", 10000000.01), false},
    {"amount_ten_million", import_tx("2024-03-15", 10000000), true},
    {"amount_one_cent", import_tx("2024-03-15", 0.01), true},
    {"amount_nan", import_tx("2024-03-15", std::nan("")), false},
    {"blank_description", import_tx("2024-03-15", 10, " \t\u3000"), false},
    {"padded_description", import_tx("2024-03-15", 10, " x "), true},
    {"type_upper_case", import_tx("2024-03-15", 10, "x", "IN"), false},
    {"type_mixed_case", import_tx("2024-03-15", 10, "x", "Out"), false},
    {"type_empty", import_tx("2024-03-15", 10, "x", ""), false},
    {"type_in", import_tx("2024-03-15", 10, "x", "in"), true},
};

class ImportChecks : public testing::TestWithParam<CheckCase> {};
TEST_P(ImportChecks, MatchesTable) { EXPECT_EQ(passes_import_checks(GetParam().row), GetParam().passes); }
// Each instance is named after its case, for example All/ImportChecks.MatchesTable/amount_nan.
INSTANTIATE_TEST_SUITE_P(All, ImportChecks, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// There is never an exponent, even for 1e16 or 0.000001. Whole values print without a fraction,
// and 0.1 prints as 0.1 rather than as its full binary expansion.
TEST(PlainNumberText, ShortestWithoutExponent) {
  EXPECT_EQ(plain_number_text(100.0), "100");
  EXPECT_EQ(plain_number_text(12.5), "12.5");
  EXPECT_EQ(plain_number_text(0.1), "0.1");
  EXPECT_EQ(plain_number_text(-3), "-3");
  EXPECT_EQ(plain_number_text(100000000), "100000000");
  EXPECT_EQ(plain_number_text(1e16), "10000000000000000");
  EXPECT_EQ(plain_number_text(0.000001), "0.000001");
}

// The newline in the date and the carriage return in the type each come out as one space. The
// description is cut to 30 characters, which ends on the space after the eleventh word character
// and spans 31 bytes because Ü takes two. A newline placed to start a fake log line must not
// survive at all.
TEST(SkippedTxLogText, QuotesThirtyCharactersAndNoControlCharacters) {
  Tx row = import_tx("2024-3-1\n", 12.5, "Überweisung an Max Mustermann für Miete", "out\r");
  EXPECT_EQ(skipped_tx_log_text(row),
            "Skipped invalid tx: date=2024-3-1 , desc=Überweisung an Max Mustermann , amount=12.5, type=out ");
  row.desc = "a\n[2024-01-01 00:00:00] [INFO] [app] forged";
  EXPECT_EQ(skipped_tx_log_text(row).find('\n'), std::string::npos);
}

TEST(ImportSummaryLogText, CountsStoredOfTotal) {
  // The arguments are stored, total and skipped, in that order: 3 stored of 5, with 2 skipped.
  EXPECT_EQ(import_summary_log_text(3, 5, 2), "3 of 5 items imported, 2 skipped due to validation");
}

}  // namespace
}  // namespace morvane::finance

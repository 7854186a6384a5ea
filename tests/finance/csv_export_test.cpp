/*
 * Tests the semicolon-separated CSV export. It starts with a UTF-8 byte order mark and a German
 * header, writes amounts with a decimal comma and a sign taken from the type, and cleans each
 * field: line breaks and semicolons become spaces, text that looks like a formula gets an
 * apostrophe, and fields with a double quote are quoted.
 */
#include "finance/csv_export.h"

#include <gtest/gtest.h>

namespace morvane::finance {
namespace {

// Only the five exported fields are set; other members keep their defaults.
Tx tx(std::string date, std::string desc, std::string category, double amount, std::string type) {
  Tx t;
  t.date = std::move(date);
  t.desc = std::move(desc);
  t.category = std::move(category);
  t.amount = amount;
  t.type = std::move(type);
  return t;
}

TEST(CsvExport, EmptyExportIsTheMarkAndTheHeader) {
  std::string text = csv_export_text({});
  // 3 bytes of byte order mark plus 40 bytes of header and newline make 43.
  EXPECT_EQ(text.size(), 43u);
  EXPECT_EQ(text,
            "\xEF\xBB\xBF"
            "Datum;Beschreibung;Kategorie;Betrag;Typ\n");
}

struct AmountCase {
  const char* name;
  double amount;
  const char* type;
  const char* text;
};

// The text rounds half to even, so 0.125, exact in binary, gives 0,12; only type "out", compared
// case-sensitively, negates the amount, so -42.5 out shows as 42,50.
const AmountCase kAmountCases[] = {
    {"out_gets_a_minus_and_two_decimals", 1234.5, "out", "-1234,50"},
    {"exact_half_rounds_to_even", 0.125, "in", "0,12"},
    {"nearest_to_the_stored_double", 0.135, "in", "0,14"},  // 0.135 is stored a little above
    {"only_exactly_out_gets_a_sign", 5, "OUT", "5,00"},
    {"stored_negative_out_is_signed_once", -42.5, "out", "42,50"},
    {"stored_negative_in_keeps_its_sign", -7.25, "in", "-7,25"},
    {"no_thousands_separator", 1234567.891, "in", "1234567,89"},
    {"zero", 0, "in", "0,00"},
};

class CsvAmount : public testing::TestWithParam<AmountCase> {};
TEST_P(CsvAmount, MatchesTable) { EXPECT_EQ(csv_amount_text(GetParam().amount, GetParam().type), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(All, CsvAmount, testing::ValuesIn(kAmountCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FieldCase {
  const char* name;
  Tx row;
  const char* line;
};

// Each semicolon, CR, LF, U+2028 and U+2029 becomes one space, so "\r\n" gives two; a leading =,
// +, - or @ gets an apostrophe; a field holding a double quote is wrapped in quotes with inner
// quotes doubled, the apostrophe going inside.
const FieldCase kFieldCases[] = {
    {"semicolon_becomes_a_space", tx("2024-03-01", "Miete; Mai", "Wohnen", 800, "out"),
     "2024-03-01;Miete  Mai;Wohnen;-800,00;out\n"},
    {"line_breaks_become_spaces", tx("2024-03-01", "a\r\nb\u2028c\u2029d", "x\ny", 1, "in"),
     "2024-03-01;a  b c d;x y;1,00;in\n"},
    {"formula_prefixes_are_quoted", tx("2024-03-01", "=SUM(A1)", "+49 Telefon", 1, "in"),
     "2024-03-01;'=SUM(A1);'+49 Telefon;1,00;in\n"},
    {"minus_and_at_are_quoted", tx("2024-03-01", "-Storno", "@Bar", 1, "in"), "2024-03-01;'-Storno;'@Bar;1,00;in\n"},
    {"prefix_later_in_the_text_stays", tx("2024-03-01", "A=B", "c+d", 1, "in"), "2024-03-01;A=B;c+d;1,00;in\n"},
    {"every_field_keeps_one_line", tx("2024;03\n01", "d", "c", 1, "in\n"), "2024 03 01;d;c;1,00;in \n"},
    {"other_text_is_unchanged", tx("2024-03-01", "Café 'Zur Post'\t€", "Essen", 9.99, "out"),
     "2024-03-01;Café 'Zur Post'\t€;Essen;-9,99;out\n"},
    {"leading_quote_is_quoted", tx("2024-03-01", "\"offenes Zitat", "Essen", 1, "in"),
     "2024-03-01;\"\"\"offenes Zitat\";Essen;1,00;in\n"},
    {"inner_quotes_are_doubled", tx("2024-03-01", "d", "Café \"Zur Post\"", 1, "in"),
     "2024-03-01;d;\"Café \"\"Zur Post\"\"\";1,00;in\n"},
    {"formula_mark_goes_inside_the_quotes", tx("2024-03-01", "=A1&\"x\"", "c", 1, "in"),
     "2024-03-01;\"'=A1&\"\"x\"\"\";c;1,00;in\n"},
    {"quoted_text_still_keeps_one_line", tx("2024-03-01", "\"a;b\nc\"", "c", 1, "in"),
     "2024-03-01;\"\"\"a b c\"\"\";c;1,00;in\n"},
    {"date_and_type_are_quoted_alike", tx("2024\"03", "d", "c", 1, "\"out\""),
     "\"2024\"\"03\";d;c;1,00;\"\"\"out\"\"\"\n"},
};

class CsvLine : public testing::TestWithParam<FieldCase> {};
TEST_P(CsvLine, MatchesTable) {
  // kCsvHeader is the whole opening, byte order mark included, since a one-row export must equal
  // it plus exactly one line.
  EXPECT_EQ(csv_export_text({GetParam().row}), std::string(kCsvHeader) + GetParam().line);
}
INSTANTIATE_TEST_SUITE_P(All, CsvLine, testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvExport, LinesFollowTheGivenOrder) {
  // Rows are written in the given order, not sorted by date.
  std::string text = csv_export_text({tx("2024-02-01", "b", "c", 1, "in"), tx("2024-01-01", "a", "c", 2, "out")});
  EXPECT_EQ(text, std::string(kCsvHeader) + "2024-02-01;b;c;1,00;in\n2024-01-01;a;c;-2,00;out\n");
}

}  // namespace
}  // namespace morvane::finance

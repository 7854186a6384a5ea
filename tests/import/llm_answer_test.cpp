/*
 * Tests how parse_llm_answer turns an LLM's JSON answer into booking rows and how
 * finish_item_result reconciles rows against statement text; rows reports any error text and
 * returns no rows.
 */
#include "import/statement/llm_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::import {
namespace {

std::vector<ParsedRow> rows(const std::string& answer) {
  Result<std::vector<ParsedRow>> r = parse_llm_answer(answer);
  EXPECT_TRUE(r.ok()) << r.error().text;
  return r.ok() ? r.value() : std::vector<ParsedRow>{};
}

// Non-object elements are skipped; desc is trimmed with inner whitespace collapsed, a missing or
// non-string desc becomes «Buchung» while an empty one stays empty, type is «in» only for «in» in
// any case and padding («income» is out), and extra keys are ignored.
TEST(ParseLlmAnswer, ReadsTheFourKeysWithDefaults) {
  EXPECT_TRUE(rows(" [] ").empty());
  std::vector<ParsedRow> r = rows(R"([
    {"date":"2024-01-05","desc":"  Miete \t Januar ","amount":850,"type":" In ","extra":[1,{"a":null}]},
    {"date":"05.01.2024","amount":12.5},
    {"date":"2024-01-06","desc":"","amount":1,"type":"income"},
    {"date":"2024-01-07","desc":5,"amount":2,"type":"IN"},
    "text", 5, null, [1,2]
  ])");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], (ParsedRow{"2024-01-05", "Miete Januar", 850.0, "in", "LLM-extrahiert"}));
  EXPECT_EQ(r[1], (ParsedRow{"05.01.2024", "Buchung", 12.5, "out", "LLM-extrahiert"}));
  EXPECT_EQ(r[2].desc, "");
  EXPECT_EQ(r[2].type, "out");
  EXPECT_EQ(r[3].desc, "Buchung");
  EXPECT_EQ(r[3].type, "in");
}

// A date must be a string like 2024-01-05 (2024-1-5 is dropped) and the amount a positive number;
// a 90-character desc is cut to 77 characters plus «...», and type «+» counts as out.
TEST(ParseLlmAnswer, DropsShortDatesAndAmountsThatAreNotPositiveNumbers) {
  EXPECT_TRUE(rows(R"([{"date":"2024-1-5","amount":5},{"date":"2024-01-05","amount":-25},)"
                   R"({"date":"2024-01-05","amount":0},{"date":"2024-01-05","amount":"12.50"},)"
                   R"({"date":20240105,"amount":1},{"amount":1}])")
                  .empty());
  std::vector<ParsedRow> r =
      rows(R"([{"date":"2024-01-05","amount":25,"type":"+","desc":")" + std::string(90, 'x') + R"("}])");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].amount, 25.0);
  EXPECT_EQ(r[0].type, "out");
  EXPECT_EQ(r[0].desc, std::string(77, 'x') + "...");
}

// A lone object, trailing text, and empty or broken JSON all fail with the same German prefix
// followed by the parser's message.
TEST(ParseLlmAnswer, AnythingButOneArrayIsAJsonError) {
  for (const char* answer : {R"({"date":"2024-01-05"})", "[] Hier sind die Buchungen.", "", "[{]", "[1,]"}) {
    Result<std::vector<ParsedRow>> r = parse_llm_answer(answer);
    ASSERT_FALSE(r.ok()) << answer;
    EXPECT_EQ(r.error().text.rfind("LLM-Antwort ist kein gültiges JSON: ", 0), 0u) << r.error().text;
  }
  EXPECT_EQ(parse_llm_answer("[] x").error().text,
            "LLM-Antwort ist kein gültiges JSON: trailing characters at line 1 column 4");
}

// With only the opening balance the saldo is unknown and the key comes from the IBAN line;
// 1.000,00 − 850,00 = 150,00 against the closing balance gives ok, while 151,00 gives mismatch.
TEST(FinishItemResult, ReconcilesAgainstTheStatementText) {
  std::vector<ParsedRow> r = {ParsedRow{"2024-01-05", "Miete", 850, "out", "LLM-extrahiert"}};
  PdfParseResult unknown = finish_item_result("IBAN DE89370400440532013000\nAlter Kontostand 1.000,00\n", r);
  EXPECT_EQ(unknown, (PdfParseResult{r, "unknown", {}, {}, "DE89370400440532013000"}));
  EXPECT_EQ(finish_item_result("Alter Kontostand 1.000,00\nNeuer Kontostand 150,00\n", r).saldo, "ok");
  EXPECT_EQ(finish_item_result("Alter Kontostand 1.000,00\nNeuer Kontostand 151,00\n", r).saldo, "mismatch");
}

}  // namespace
}  // namespace morvane::import

/*
 * Tests parse_llm_answer, which turns the model's JSON array into import rows, and compact_desc,
 * which normalises descriptions.
 */
#include <gtest/gtest.h>

#include "import/statement/llm_answer.h"
#include "pdf_generic/statement_text.h"

namespace morvane::import {
namespace {

TEST(ParseLlmAnswer, FieldsDefaultsAndDroppedElements) {
  // Eight objects and three non-objects give four rows. A padded ISO date or a dd.mm.yyyy date is
  // kept, while "2024-1-5" is dropped. Amounts that are negative, zero or a string are dropped. A
  // missing desc becomes "Buchung", an empty one stays empty. Type is "in" only for a
  // case-insensitive, trimmed "in", and anything else, even "income", becomes "out".
  auto rows = parse_llm_answer(R"([
    {"date":"2024-01-05","desc":"  Markt\tam   Platz ","amount":25,"type":" In "},
    {"date":"05.01.2024","amount":12.5,"type":"income"},
    {"date":"2024-01-06","desc":"","amount":1,"type":"IN"},
    {"date":"2024-01-07","desc":"x","amount":3},
    {"date":"2024-1-5","amount":10},
    {"date":"2024-01-08","amount":-25},
    {"date":"2024-01-09","amount":"12.50"},
    {"date":"2024-01-10","amount":0},
    "text", 7, null
  ])");
  ASSERT_TRUE(rows.ok()) << rows.error().text;
  ASSERT_EQ(rows->size(), 4u);
  EXPECT_EQ((*rows)[0], (ParsedRow{"2024-01-05", "Markt am Platz", 25.0, "in", "LLM-extrahiert"}));
  EXPECT_EQ((*rows)[1], (ParsedRow{"05.01.2024", "Buchung", 12.5, "out", "LLM-extrahiert"}));
  EXPECT_EQ((*rows)[2], (ParsedRow{"2024-01-06", "", 1.0, "in", "LLM-extrahiert"}));
  EXPECT_EQ((*rows)[3].type, "out");
}

TEST(ParseLlmAnswer, OnlyAJsonArrayIsAnAnswer) {
  EXPECT_TRUE(parse_llm_answer("[]").ok());
  EXPECT_TRUE(parse_llm_answer(" \n[] \n").ok());
  // Only a lone JSON array counts. Trailing words, an object, empty text, a trailing comma or a
  // JSON string all fail with the same message prefix.
  for (const char* text : {"{}", "[] trailing words", "", "[1,]", "\"[]\""}) {
    auto rows = parse_llm_answer(text);
    ASSERT_FALSE(rows.ok()) << text;
    EXPECT_EQ(rows.error().text.rfind("LLM-Antwort ist kein gültiges JSON: ", 0), 0u) << rows.error().text;
  }
}

// Runs of spaces, tabs and no-break spaces collapse to one space and the ends are trimmed. Length
// is counted in characters, not bytes: 80 "ü" (160 bytes) stay whole, while 81 characters become
// 77 followed by "...".
TEST(CompactDesc, CollapsesSpaceAndCutsByCharacters) {
  using pdf_generic::compact_desc;
  EXPECT_EQ(compact_desc("  Markt\tam   Platz "), "Markt am Platz");
  EXPECT_EQ(compact_desc(" \u00a0 "), "");
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "ü";
  EXPECT_EQ(compact_desc(eighty), eighty);
  std::string cut;
  for (int i = 0; i < 77; ++i) cut += "ü";
  EXPECT_EQ(compact_desc(eighty + "x"), cut + "...");
}

}  // namespace
}  // namespace morvane::import

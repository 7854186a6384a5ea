/*
 * Tests the statement-extraction command against the scripted server. It sends a fixed German
 * prompt with no system prompt, with the statement text cut to 8000 characters between two
 * markers. It strips code fences from the answer, parses the rows and returns them as a parse
 * result. Server failures map to this command's own error strings: 500 becomes ai_http_500, and an
 * unreachable server has a different prefix than in analyze.
 */
#include <gtest/gtest.h>

#include "assistant/assistant_commands.h"
#include "import/parse_result.h"
#include "ollama_fixture.h"

namespace morvane::assistant {
namespace {

using testing_ollama::OllamaTest;

const std::string kOneRow = R"([{"date":"2024-03-01","desc":"Miete","amount":850,"type":"out"}])";

TEST_F(OllamaTest, StatementPromptHasFourteenLinesAroundTheText) {
  answer(kOneRow);
  auto result = pdf_parse_llm_at(endpoint(), "Zeile 1\nZeile 2");
  ASSERT_TRUE(result.ok()) << result.error().text;
  nlohmann::json body = sent();
  EXPECT_FALSE(body.contains("system"));
  EXPECT_EQ(body["options"], (nlohmann::json{{"num_predict", 4000}, {"temperature", 0.05}}));
  EXPECT_EQ(body["stream"], false);
  EXPECT_EQ(body["prompt"],
            "Analysiere den folgenden Kontoauszug-Text und extrahiere ALLE Transaktionen.\n\n"
            "Antworte NUR mit einem JSON-Array, ohne Erklärung, ohne Markdown-Backticks.\n"
            "Jedes Element hat exakt diese Felder:\n"
            "- \"date\": Datum im Format YYYY-MM-DD\n"
            "- \"desc\": Beschreibung / Empfänger (maximal 80 Zeichen)\n"
            "- \"amount\": Betrag als positive Zahl (ohne Vorzeichen)\n"
            "- \"type\": \"in\" für Einnahmen/Gutschriften, \"out\" für Ausgaben/Lastschriften\n\n"
            "=== KONTOAUSZUG ===\nZeile 1\nZeile 2\n=== ENDE ===\n\nJSON-Array:");
  // The serialized result writes the amount as 850.0 and marks the row as LLM-extracted. The
  // balance is unknown, the skipped counts are zero and the account list is empty.
  EXPECT_EQ(import::serialize_parse_result(*result),
            R"({"items":[{"date":"2024-03-01","desc":"Miete","amount":850.0,"type":"out","raw":"LLM-extrahiert"}],)"
            R"("saldo":"unknown","skipped":{"pending":0,"zero":0},"accounts":[],"account_key":""})");
}

// The cut counts characters, not bytes. 7999 "ä" plus two euro signs make 8001 characters, so the
// excerpt keeps one euro sign. 8001 ASCII letters keep 8000, and empty text stays empty.
TEST_F(OllamaTest, StatementExcerptIsTheFirst8000Characters) {
  answer(kOneRow);
  std::string multibyte;
  for (int i = 0; i < 7999; ++i) multibyte += "ä";
  multibyte += "€€";  // the second euro sign is character 8001
  ASSERT_TRUE(pdf_parse_llm_at(endpoint(), multibyte).ok());
  ASSERT_TRUE(pdf_parse_llm_at(endpoint(), std::string(8001, 'x')).ok());
  ASSERT_TRUE(pdf_parse_llm_at(endpoint(), "").ok());
  // Pulls out the text between the opening marker line and "\n=== ENDE ===" from the n-th request.
  auto excerpt = [&](size_t n) {
    std::string prompt = sent(n)["prompt"];
    // 20 is the length of "=== KONTOAUSZUG ===\n".
    size_t start = prompt.find("=== KONTOAUSZUG ===\n") + 20;
    return prompt.substr(start, prompt.find("\n=== ENDE ===") - start);
  };
  std::string expected;
  for (int i = 0; i < 7999; ++i) expected += "ä";
  EXPECT_EQ(excerpt(0), expected + "€");
  EXPECT_EQ(excerpt(1), std::string(8000, 'x'));
  EXPECT_EQ(excerpt(2), "");
}

struct CleanCase {
  const char* name;
  std::string response;
  const char* error;  // empty: one row parses
};

// After outer white space is trimmed, fences at both ends are removed, repeated ones and a "json"
// tag included. A fence, a space and another fence leave text that does not parse. Prose before
// the array, or an object, also fails to parse. An empty array, or rows that are all dropped, give
// the "no transactions" error.
const CleanCase kCleanCases[] = {
    {"json_fence", "```json\n" + kOneRow + "\n```", ""},
    {"plain_fences", "```" + kOneRow + "```", ""},
    {"blank_around_fences", "  \n```json" + kOneRow + "```\n ", ""},
    {"repeated_fences", "```json```json``````" + kOneRow + "``````", ""},
    {"fence_behind_space_stays", "``` ```" + kOneRow, "LLM-Antwort ist kein gültiges JSON: "},
    {"prose_before_array", "Hier sind die Buchungen: " + kOneRow, "LLM-Antwort ist kein gültiges JSON: "},
    {"object_instead_of_array", R"({"date":"2024-03-01"})", "LLM-Antwort ist kein gültiges JSON: "},
    {"empty_array", "[]", "LLM konnte keine Transaktionen extrahieren."},
    {"only_dropped_rows", R"([{"date":"2024-03-01","amount":-5},{"date":"2024-3-1","amount":5}])",
     "LLM konnte keine Transaktionen extrahieren."},
};

class StatementAnswer : public OllamaTest, public ::testing::WithParamInterface<CleanCase> {};
TEST_P(StatementAnswer, MatchesTable) {
  answer(GetParam().response);
  auto result = pdf_parse_llm_at(endpoint(), "text");
  std::string error = GetParam().error;
  if (error.empty()) {
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result->items.size(), 1u);
  } else {
    ASSERT_FALSE(result.ok());
    // Only the prefix is compared, because parse errors append the parser's detail.
    EXPECT_EQ(result.error().text.substr(0, error.size()), error) << result.error().text;
  }
}
INSTANTIATE_TEST_SUITE_P(All, StatementAnswer, ::testing::ValuesIn(kCleanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A response missing from a 200 counts as no transactions. 404 is model-missing, 500 is
// ai_http_500, and a non-JSON body is a parse error. A closed port gives the "nicht erreichbar: "
// prefix.
TEST_F(OllamaTest, StatementFailuresOfTheServer) {
  server_.script("/api/generate", testing_ollama::ScriptedReply::json(200, R"({"done":true})"));
  EXPECT_EQ(pdf_parse_llm_at(endpoint(), "t").error().text, "LLM konnte keine Transaktionen extrahieren.");
  server_.script("/api/generate", testing_ollama::ScriptedReply::json(404, "{}"));
  EXPECT_EQ(pdf_parse_llm_at(endpoint(), "t").error().text, "ai_model_missing");
  server_.script("/api/generate", testing_ollama::ScriptedReply::json(500, "{}"));
  EXPECT_EQ(pdf_parse_llm_at(endpoint(), "t").error().text, "ai_http_500");
  server_.script("/api/generate", testing_ollama::ScriptedReply::json(200, "<html>"));
  EXPECT_EQ(pdf_parse_llm_at(endpoint(), "t").error().text.rfind("JSON-Parse-Fehler: ", 0), 0u);
  std::string stopped = pdf_parse_llm_at(stopped_endpoint(), "t").error().text;
  EXPECT_EQ(stopped.rfind("Ollama nicht erreichbar: ", 0), 0u) << stopped;
}

}  // namespace
}  // namespace morvane::assistant

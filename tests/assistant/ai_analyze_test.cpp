/*
 * Tests the analyze command against the scripted server from OllamaTest. It sends exactly one POST
 * to /api/generate, with a JSON body holding the model, the options, a sectioned prompt and the
 * persona's system prompt, and it trims the returned text. Only the exact language "en" switches
 * the prompt and persona to English. A status table covers success, model-missing and HTTP errors,
 * another test covers an unreachable server and broken bodies, and the last test checks the order
 * of the sections in both persona prompts.
 */
#include <gtest/gtest.h>

#include "assistant/assistant_commands.h"
#include "assistant/persona.h"
#include "ollama_fixture.h"

namespace morvane::assistant {
namespace {

using testing_ollama::OllamaTest;
using namespace std::chrono_literals;

TEST_F(OllamaTest, AnalyzeSendsOneGenerateRequestAndTrimsTheAnswer) {
  // The answer starts with a no-break space and a space and ends with blank lines. The expected
  // reply lacks both, so trimming covers non-ASCII white space too.
  answer("\u00a0 Du hast 120,00 € ausgegeben.\n\n");
  auto reply = ai_analyze_at(endpoint(), "Was habe ich ausgegeben?", "{\"ausgaben\":120}", std::nullopt);
  ASSERT_TRUE(reply.ok()) << reply.error().text;
  EXPECT_EQ(*reply, "Du hast 120,00 € ausgegeben.");

  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/generate");
  EXPECT_EQ(requests[0].headers["Content-Type"], "application/json");
  // Compact, keys in byte order, and nothing beyond these members.
  std::string prompt =
      "=== KONTEXT (deine Daten) ===\n{\"ausgaben\":120}\n\n=== FRAGE ===\nWas habe ich ausgegeben?\n\n=== ANTWORT ===";
  // nlohmann::json keeps object keys sorted and dump() without indent is compact, so comparing
  // against expected.dump() checks the exact bytes, including member order.
  nlohmann::json expected = {{"model", "gemma4:e4b"},
                             {"options", {{"num_predict", 1500}, {"temperature", 0.15}}},
                             {"prompt", prompt},
                             {"stream", false},
                             {"system", std::string(persona_for(std::nullopt).system_prompt)}};
  EXPECT_EQ(requests[0].body, expected.dump());
}

// Of "en", "EN", "en-US", "" and no value, only the first gets the English section heads and the
// English persona. The rest use German.
TEST_F(OllamaTest, AnalyzeChoosesEnglishOnlyForExactlyEn) {
  answer("ok");
  for (auto lang :
       {std::optional<std::string>("en"), std::optional<std::string>("EN"), std::optional<std::string>("en-US"),
        std::optional<std::string>(""), std::optional<std::string>()}) {
    ASSERT_TRUE(ai_analyze_at(endpoint(), "q", "c", lang).ok());
  }
  std::vector<std::string> expected_heads = {
      "=== CONTEXT (your data) ===", "=== KONTEXT (deine Daten) ===", "=== KONTEXT (deine Daten) ===",
      "=== KONTEXT (deine Daten) ===", "=== KONTEXT (deine Daten) ==="};
  // The loop sent one request per language in order, so the i-th captured request pairs with
  // expected_heads[i].
  for (size_t i = 0; i < expected_heads.size(); ++i) {
    nlohmann::json body = sent(i);
    EXPECT_EQ(body["prompt"].get<std::string>().rfind(expected_heads[i], 0), 0u) << i;
    EXPECT_EQ(body["system"].get<std::string>().rfind(i == 0 ? "You are Zibo" : "Du bist Zibo", 0), 0u) << i;
  }
  EXPECT_EQ(sent(0)["prompt"], "=== CONTEXT (your data) ===\nc\n\n=== QUESTION ===\nq\n\n=== ANSWER ===");
}

// Context and question go in unchanged. The context " a\nb \n" keeps its trailing newline, and
// with the "\n\n" separator that makes three newlines before the question head. The empty question
// likewise leaves three newlines before the answer head.
TEST_F(OllamaTest, AnalyzeInsertsContextAndQuestionUnchanged) {
  answer("ok");
  ASSERT_TRUE(ai_analyze_at(endpoint(), "", " a\nb \n", std::nullopt).ok());
  EXPECT_EQ(sent()["prompt"], "=== KONTEXT (deine Daten) ===\n a\nb \n\n\n=== FRAGE ===\n\n\n=== ANTWORT ===");
}

// One scripted reply from the model server and the outcome it should produce.
struct AnswerCase {
  const char* name;
  int status;
  std::string body;
  const char* reply;  // the answer, or the error when `ok` is false
  bool ok;
};

// A 2xx status counts as success. A whitespace-only response trims to "", and a missing or
// non-string response, or a body that is not an object, gives "UNKNOWN" as a normal reply. 404
// maps to ai_model_missing. Other statuses report the status line and the raw body, and an
// unlisted code shows the library's "<unknown status code>" phrase.
const AnswerCase kAnswerCases[] = {
    {"spaces_only_answer_is_empty", 200, R"({"response":" \n\t "})", "", true},
    {"missing_response_is_unknown", 200, R"({"done":true})", "UNKNOWN", true},
    {"number_response_is_unknown", 200, R"({"response":42})", "UNKNOWN", true},
    {"array_body_is_unknown", 200, R"([1])", "UNKNOWN", true},
    {"created_counts_as_success", 201, R"({"response":"x"})", "x", true},
    {"model_missing", 404, R"({"error":"model 'gemma4:e4b' not found"})", "ai_model_missing", false},
    {"server_error_shows_status_line_and_body", 500, "boom", "Ollama HTTP 500 Internal Server Error: boom", false},
    {"unavailable", 503, "", "Ollama HTTP 503 Service Unavailable: ", false},
    {"unknown_status_phrase", 599, "x", "Ollama HTTP 599 <unknown status code>: x", false},
};

class AnalyzeAnswer : public OllamaTest, public ::testing::WithParamInterface<AnswerCase> {};
TEST_P(AnalyzeAnswer, MatchesTable) {
  const AnswerCase& c = GetParam();
  server_.script("/api/generate", testing_ollama::ScriptedReply::json(c.status, c.body));
  auto reply = ai_analyze_at(endpoint(), "q", "c", std::nullopt);
  // Prints whichever text exists, the answer or the error, so a mismatch in the ok flag shows what
  // came back.
  ASSERT_EQ(reply.ok(), c.ok) << (reply.ok() ? *reply : reply.error().text);
  EXPECT_EQ(reply.ok() ? *reply : reply.error().text, c.reply);
}
INSTANTIATE_TEST_SUITE_P(All, AnalyzeAnswer, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A closed port gives an error wrapped in the "nicht erreichbar" prefix and suffix. A 204 with an
// empty body and a body cut short below its announced 500 bytes both end in a JSON parse error
// rather than a transport error.
TEST_F(OllamaTest, AnalyzeFailuresOfTransportAndBody) {
  auto stopped = ai_analyze_at(stopped_endpoint(), "q", "c", std::nullopt);
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().text.rfind("UNKNOWN — Ollama nicht erreichbar (", 0), 0u) << stopped.error().text;
  EXPECT_TRUE(stopped.error().text.ends_with("). Läuft Ollama?"));

  server_.script("/api/generate", testing_ollama::ScriptedReply::json(204, ""));
  auto empty = ai_analyze_at(endpoint(), "q", "c", std::nullopt);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().text.rfind("JSON-Parse-Fehler: ", 0), 0u) << empty.error().text;

  testing_ollama::ScriptedReply cut;
  cut.chunks = {"{\"response\":\"Du hast"};
  cut.cut_short = true;
  cut.announced_length = 500;
  server_.script("/api/generate", cut);
  auto broken = ai_analyze_at(endpoint(), "q", "c", std::nullopt);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().text.rfind("JSON-Parse-Fehler: ", 0), 0u) << broken.error().text;
}

// Each persona prompt must be a single line and must not mention Windows. The listed pieces must
// appear in the given order, though other text may lie between them.
TEST(Persona, BothPromptsHoldTheirSectionsInOrderOnOneLine) {
  const std::vector<std::string> german = {"Du bist Zibo, der freundliche Assistent in der Finanz-App Morvane.",
                                           "TONFALL:",
                                           "Nutze 'du' statt 'Sie'.",
                                           "THEMEN:",
                                           "Das liegt außerhalb meines Bereichs — ich bin auf deine Finanzen und die "
                                           "App Morvane spezialisiert. Kann ich dir dabei helfen?",
                                           "FINANZDATEN-FRAGEN:",
                                           "APP-FRAGEN:",
                                           "ESKALATION:",
                                           "Schulden, Insolvenz, Pfändung, Inkasso, zahlungsunfähig, verzweifelt, "
                                           "hoffnungslos",
                                           "Bei ernsthaften finanziellen Schwierigkeiten wende dich bitte an eine "
                                           "qualifizierte Schuldnerberatung.",
                                           "APP-WISSEN:",
                                           "für Linux",
                                           "NAVIGATION:",
                                           "DASHBOARD:",
                                           "ungewöhnliche Buchungen",
                                           "TRANSAKTIONEN:",
                                           "+ Transaktion hinzufügen",
                                           "SCHNELLEINGABE:",
                                           "WIEDERKEHRENDE ZAHLUNGEN:",
                                           "ab mindestens 2 Buchungen",
                                           "SPARZIELE:",
                                           "ANALYSE:",
                                           "KATEGORIEN:",
                                           "SIMULATOR:",
                                           "NOTIZEN/AUFGABEN/ERINNERUNGEN:",
                                           "KONTEN:",
                                           "EINSTELLUNGEN:",
                                           "Ivory, Slate, Midnight und Carbon",
                                           "PASSWORT:",
                                           "CHATVERLAUF:",
                                           "letzteGespraeche",
                                           "HAFTUNG:"};
  const std::vector<std::string> english = {"You are Zibo, the friendly assistant in the finance app Morvane.",
                                            "TONE:",
                                            "TOPICS:",
                                            "That is outside my area — I specialize in your finances and the Morvane "
                                            "app. Can I help you with that instead?",
                                            "FINANCIAL DATA QUESTIONS:",
                                            "APP QUESTIONS:",
                                            "ESCALATION:",
                                            "debt, insolvent, bankruptcy, foreclosure, collection agency, unable to "
                                            "pay, desperate, hopeless",
                                            "For serious financial difficulties, please consult a qualified financial "
                                            "advisor or debt counseling service.",
                                            "APP KNOWLEDGE:",
                                            "for Linux",
                                            "NAVIGATION:",
                                            "DASHBOARD:",
                                            "unusual transactions",
                                            "TRANSACTIONS:",
                                            "+ Add Transaction",
                                            "QUICK ENTRY:",
                                            "RECURRING PAYMENTS:",
                                            "from at least 2 transactions",
                                            "SAVINGS GOALS:",
                                            "ANALYSIS:",
                                            "CATEGORIES:",
                                            "SIMULATOR:",
                                            "NOTES/TASKS/REMINDERS:",
                                            "ACCOUNTS:",
                                            "SETTINGS:",
                                            "Ivory, Slate, Midnight and Carbon",
                                            "PASSWORD:",
                                            "CHAT HISTORY:",
                                            "recentConversation",
                                            "DISCLAIMER:"};
  // No language selects the German persona and "en" the English one.
  for (auto [lang, pieces] :
       {std::pair{std::optional<std::string>(), german}, std::pair{std::optional<std::string>("en"), english}}) {
    std::string_view prompt = persona_for(lang).system_prompt;
    EXPECT_EQ(prompt.find('\n'), std::string_view::npos);
    EXPECT_EQ(prompt.find("Windows"), std::string_view::npos);
    // `at` moves past each match, so the next piece is searched only after the previous one; this
    // enforces the order.
    size_t at = 0;
    for (const std::string& piece : pieces) {
      size_t found = prompt.find(piece, at);
      ASSERT_NE(found, std::string_view::npos) << piece;
      at = found + piece.size();
    }
  }
  // The screens say "transactions" in English; the assistant uses their words.
  EXPECT_EQ(persona_for("en").system_prompt.find("booking"), std::string_view::npos);
}

}  // namespace
}  // namespace morvane::assistant

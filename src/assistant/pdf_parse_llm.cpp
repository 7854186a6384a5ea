/*
 * Falls back to the language model to read transactions from a statement's text. A prompt built
 * from the first 8000 characters goes out as one generate request with a 120-second limit, and
 * each failure kind becomes its own command error. The answer then passes through fence stripping,
 * row reading and result assembly, in that order. The assembly step gets the full text, not the
 * excerpt.
 */
#include "assistant/assistant_commands.h"
#include "base/unicode_space.h"
#include "base/utf8.h"
#include "import/statement/llm_answer.h"

namespace morvane::assistant {
namespace {

// This limit applies only to the prompt excerpt. finish_item_result still receives the whole
// statement text.
constexpr size_t kExcerptChars = 8000;

std::string statement_prompt(std::string_view excerpt) {
  // The prompt ends on "JSON-Array:", so the model's reply continues directly with the array the
  // reader expects.
  std::string prompt =
      "Analysiere den folgenden Kontoauszug-Text und extrahiere ALLE Transaktionen.\n"
      "\n"
      "Antworte NUR mit einem JSON-Array, ohne Erklärung, ohne Markdown-Backticks.\n"
      "Jedes Element hat exakt diese Felder:\n"
      "- \"date\": Datum im Format YYYY-MM-DD\n"
      "- \"desc\": Beschreibung / Empfänger (maximal 80 Zeichen)\n"
      "- \"amount\": Betrag als positive Zahl (ohne Vorzeichen)\n"
      "- \"type\": \"in\" für Einnahmen/Gutschriften, \"out\" für Ausgaben/Lastschriften\n"
      "\n"
      "=== KONTOAUSZUG ===\n";
  prompt.append(excerpt);
  prompt += "\n=== ENDE ===\n\nJSON-Array:";
  return prompt;
}

// Fences of the answer's ends taken off: any "```json" openings, then plain fences at the start,
// then at the end. A fence behind white space stays, and the reader then refuses the text.
std::string_view clean_answer(std::string_view answer) {
  // Example: "```json\n[...]\n```" is trimmed, then loses "```json" and starts with a line feed.
  // The plain-fence loop therefore leaves the start alone, the closing fence is removed, and a
  // final trim leaves "[...]".
  constexpr std::string_view kFence = "```";
  constexpr std::string_view kJsonFence = "```json";
  std::string_view text = trim_unicode_space(answer);
  while (text.substr(0, kJsonFence.size()) == kJsonFence) text.remove_prefix(kJsonFence.size());
  while (text.substr(0, kFence.size()) == kFence) text.remove_prefix(kFence.size());
  while (text.size() >= kFence.size() && text.substr(text.size() - kFence.size()) == kFence)
    text.remove_suffix(kFence.size());
  return trim_unicode_space(text);
}

}  // namespace

Result<import::PdfParseResult> pdf_parse_llm(const std::string& text) {
  return pdf_parse_llm_at(default_ollama_endpoint(), text);
}

Result<import::PdfParseResult> pdf_parse_llm_at(const OllamaEndpoint& endpoint, const std::string& text) {
  using Kind = GenerateOutcome::Kind;
  GenerateRequest request;
  request.prompt = statement_prompt(first_chars(text, kExcerptChars));
  // A temperature near zero keeps the extraction close to deterministic, and num_predict caps the
  // answer's length in tokens.
  request.temperature = 0.05;
  request.num_predict = 4000;
  GenerateOutcome outcome = generate(endpoint, request, std::chrono::seconds(120));
  switch (outcome.kind) {
    case Kind::kClientError:
      return CommandError{"Client-Fehler: " + outcome.text};
    case Kind::kUnreachable:
      return CommandError{"Ollama nicht erreichbar: " + outcome.text};
    case Kind::kModelMissing:
      return CommandError{"ai_model_missing"};
    case Kind::kFailureStatus:
      return CommandError{"ai_http_" + std::to_string(outcome.status)};
    case Kind::kBadBody:
      return CommandError{"JSON-Parse-Fehler: " + outcome.text};
    case Kind::kAnswer:
      break;
  }
  // An answer without a string `response` is read as "[]". That yields no rows and ends in the "no
  // transactions extracted" error rather than a parse error.
  std::string answer = generated_text(outcome).value_or("[]");
  auto rows = import::parse_llm_answer(clean_answer(answer));
  // The reader's error, including its "kein gültiges JSON" text, is passed on unchanged.
  if (!rows.ok()) return rows.error();
  if (rows->empty()) return CommandError{"LLM konnte keine Transaktionen extrahieren."};
  return import::finish_item_result(text, std::move(rows).value());
}

}  // namespace morvane::assistant

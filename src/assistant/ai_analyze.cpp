/*
 * Asks the local model one question. The persona for the language supplies the system prompt and
 * frames the context and question. The request runs with a 60 s limit, and each failure kind
 * becomes its own error text.
 */
#include "assistant/assistant_commands.h"
#include "assistant/persona.h"
#include "base/unicode_space.h"
#include "net/reason_phrase.h"

namespace morvane::assistant {

Result<std::string> ai_analyze(const std::string& question, const std::string& context,
                               const std::optional<std::string>& lang) {
  return ai_analyze_at(default_ollama_endpoint(), question, context, lang);
}

Result<std::string> ai_analyze_at(const OllamaEndpoint& endpoint, const std::string& question,
                                  const std::string& context, const std::optional<std::string>& lang) {
  using Kind = GenerateOutcome::Kind;
  const Persona& persona = persona_for(lang);
  GenerateRequest request;
  request.system = std::string(persona.system_prompt);
  request.prompt = question_prompt(persona, context, question);
  // A temperature of 0.15 keeps answers close to deterministic, and num_predict caps the answer at
  // 1500 tokens.
  request.temperature = 0.15;
  request.num_predict = 1500;
  GenerateOutcome outcome = generate(endpoint, request, std::chrono::seconds(60));
  switch (outcome.kind) {
    case Kind::kClientError:
      return CommandError{"Client-Fehler: " + outcome.text};
    case Kind::kUnreachable:
      return CommandError{"UNKNOWN — Ollama nicht erreichbar (" + outcome.text + "). Läuft Ollama?"};
    case Kind::kModelMissing:
      // A missing model is reported as the bare code ai_model_missing rather than a readable text.
      return CommandError{"ai_model_missing"};
    case Kind::kFailureStatus:
      return CommandError{"Ollama HTTP " + net::status_line(outcome.status) + ": " + outcome.text};
    case Kind::kBadBody:
      return CommandError{"JSON-Parse-Fehler: " + outcome.text};
    case Kind::kAnswer:
      break;
  }
  std::optional<std::string> response = generated_text(outcome);
  // An answer without text still succeeds, as the string UNKNOWN.
  if (!response) return std::string("UNKNOWN");
  return std::string(trim_unicode_space(*response));
}

}  // namespace morvane::assistant

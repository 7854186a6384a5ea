// assistant_commands.h: the command bodies that talk to the local language-model server. Each
// call makes its own client and keeps nothing; none touches the database or takes a lock, so any
// number may run at once on worker threads (ollama_start runs inside the dispatcher's call).
//
// Each body with a server to talk to comes twice: under the command's name, at the configured
// server (default_ollama_endpoint), and as `..._at` with the server given, which tests use.
#pragma once

#include <optional>
#include <string>

#include "assistant/ollama.h"
#include "base/result.h"
#include "framework/app_handle.h"
#include "import/records.h"
#include "json/record_fields.h"

namespace morvane::assistant {

// The answer to one question, trimmed; "UNKNOWN" when the server's answer has no string
// `response`. `lang` "en" selects the English persona, anything else the German one.
Result<std::string> ai_analyze(const std::string& question, const std::string& context,
                               const std::optional<std::string>& lang);
Result<std::string> ai_analyze_at(const OllamaEndpoint& endpoint, const std::string& question,
                                  const std::string& context, const std::optional<std::string>& lang);

// The bookings the model finds in a statement text that no parser understood.
Result<import::PdfParseResult> pdf_parse_llm(const std::string& text);
Result<import::PdfParseResult> pdf_parse_llm_at(const OllamaEndpoint& endpoint, const std::string& text);

// The status reply, written {"modelReady":...,"online":...}.
struct AiStatus {
  bool model_ready = false;
  bool online = false;
  bool operator==(const AiStatus&) const = default;
};
constexpr auto json_fields(json::RecordTag<AiStatus>) {
  return json::fields<AiStatus>("AiStatus", json::field("modelReady", &AiStatus::model_ready),
                                json::field("online", &AiStatus::online));
}

// Whether the server answers within 2 s and holds the model. Fails only when no client can be made.
Result<AiStatus> ai_status();
Result<AiStatus> ai_status_at(const OllamaEndpoint& endpoint);

// Starts "ollama serve" (found on PATH, no shell, standard streams on /dev/null) and replies "ok"
// at once; the child is reaped when it ends, so no zombie stays.
Result<std::string> ollama_start();

// Has the server download the model, sending `ollama-pull-progress` {completed,status,total} for
// every parsed line of its answer, all before the reply "ok".
Result<std::string> ollama_pull_model(framework::AppHandle& app);
Result<std::string> ollama_pull_model_at(framework::AppHandle& app, const OllamaEndpoint& endpoint);

}  // namespace morvane::assistant

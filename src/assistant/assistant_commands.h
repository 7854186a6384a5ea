// assistant_commands.h: the command bodies that talk to the local language-model server. Each
// call makes its own client and keeps nothing; none touches the database or takes a lock, so any
// number may run at once on worker threads (ollama_start runs inside the dispatcher's call).
#pragma once

#include <optional>
#include <string>

#include "assistant/llm_import_standin.h"
#include "assistant/ollama.h"
#include "base/result.h"
#include "framework/app_handle.h"

namespace morvane::assistant {

// The answer to one question, trimmed; "UNKNOWN" when the server's answer has no string
// `response`. `lang` "en" selects the English persona, anything else the German one.
Result<std::string> ai_analyze(const std::string& question, const std::string& context,
                               const std::optional<std::string>& lang,
                               const OllamaEndpoint& endpoint = default_ollama_endpoint());

// The bookings the model finds in a statement text that no parser understood.
Result<import::PdfParseResult> pdf_parse_llm(const std::string& text,
                                             const OllamaEndpoint& endpoint = default_ollama_endpoint());

struct AiStatus {
  bool online = false;
  bool model_ready = false;
};
// {"modelReady":...,"online":...}
std::string serialize_ai_status(const AiStatus& status);

// Whether the server answers within 2 s and holds the model. Fails only when no client can be made.
Result<AiStatus> ai_status(const OllamaEndpoint& endpoint = default_ollama_endpoint());

// Starts "ollama serve" (found on PATH, no shell, standard streams on /dev/null) and replies "ok"
// at once; the child is reaped when it ends, so no zombie stays.
Result<std::string> ollama_start();

// Has the server download the model, sending `ollama-pull-progress` {completed,status,total} for
// every parsed line of its answer, all before the reply "ok".
Result<std::string> ollama_pull_model(framework::AppHandle& app,
                                      const OllamaEndpoint& endpoint = default_ollama_endpoint());

}  // namespace morvane::assistant

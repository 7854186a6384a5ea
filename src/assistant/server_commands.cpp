/*
 * Asks the Ollama server at an endpoint whether it answers and whether the assistant's model is
 * among its tags, and starts `ollama serve` as a detached process with its stderr discarded.
 */
#include <cerrno>

#include "assistant/assistant_commands.h"
#include "base/detached_process.h"
#include "base/io_error.h"
#include "net/json_body.h"

namespace morvane::assistant {

Result<AiStatus> ai_status() { return ai_status_at(default_ollama_endpoint()); }

Result<AiStatus> ai_status_at(const OllamaEndpoint& endpoint) {
  auto client = ollama_client(std::chrono::seconds(2));
  if (!client.ok()) return client.error();
  auto url = ollama_url(endpoint, "/api/tags");
  if (!url.ok()) return url.error();
  std::string body;
  net::Outcome outcome = client->fetch(*url, net::Request{}, body);
  AiStatus status;
  // Client and URL failures are errors, but a server that does not answer, or answers with a
  // failure status, only yields a status with `online` false.
  if (!outcome.head || !outcome.head->success()) return status;
  status.online = true;
  // A list that is unreadable, cut short by the timeout or not JSON names no model.
  if (!outcome.complete()) return status;
  auto tags = net::parse_json_body(body);
  status.model_ready = tags.ok() && model_in_tags(*tags, kOllamaModel);
  return status;
}

Result<std::string> ollama_start() {
  std::error_code started = spawn_detached("ollama", "serve", ChildStderr::kDiscard);
  if (!started) return std::string("ok");
  // ENOENT from the spawn means `ollama` is not on PATH; any other failure carries the system's
  // text after the colon.
  if (started.value() == ENOENT) return CommandError{"ollama_not_installed"};
  return CommandError{"start_failed:" + io_error_text(started)};
}

}  // namespace morvane::assistant

// ollama.h: the local language-model server as the assistant commands see it: its address, the
// one model, the requests they send and how a generate request came out. Every call makes its own
// client with its own total timeout; the client never goes through a proxy, since prompts carry
// the user's figures.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/http_client.h"
#include "net/url.h"

namespace morvane::assistant {

inline constexpr std::string_view kOllamaBaseUrl = "http://localhost:11434";
inline constexpr std::string_view kOllamaModel = "gemma4:e4b";

// Where the server is: kOllamaBaseUrl, or a test build's MORVANE_TEST_OLLAMA_URL.
struct OllamaEndpoint {
  std::string base_url;
};
OllamaEndpoint default_ollama_endpoint();

// The endpoint's base followed by `path` ("/api/tags"), parsed.
Result<net::Url> ollama_url(const OllamaEndpoint& endpoint, std::string_view path);

// A client for the server with this total timeout (zero: none).
Result<net::HttpClient> ollama_client(std::chrono::milliseconds timeout);

// One generate request; `system` is left out of the body when absent.
struct GenerateRequest {
  std::optional<std::string> system;
  std::string prompt;
  double temperature = 0;
  int64_t num_predict = 0;
};

// The compact JSON body, members in byte order of their keys.
std::string generate_body(const GenerateRequest& request);

// How one generate request came out, before a command turns it into its reply.
struct GenerateOutcome {
  enum class Kind {
    kClientError,    // no client could be made
    kUnreachable,    // failed before a status arrived
    kModelMissing,   // status 404
    kFailureStatus,  // any other status outside 200 to 299
    kBadBody,        // success status, but the body could not be read or is not JSON
    kAnswer,         // success status with a JSON body
  };
  Kind kind = Kind::kClientError;
  std::string text;       // the client's or reader's error text; the body for kFailureStatus
  long status = 0;        // kModelMissing, kFailureStatus
  nlohmann::json answer;  // kAnswer
};

GenerateOutcome generate(const OllamaEndpoint& endpoint, const GenerateRequest& request,
                         std::chrono::milliseconds timeout);

// The answer's generated text (its string `response`), or nothing when it has none.
std::optional<std::string> generated_text(const GenerateOutcome& outcome);

// Whether a model list answer names `wanted` in an element's `name` or `model` (trimmed, in
// lower case; an id without a tag also matches its ":latest" form).
bool model_in_tags(const nlohmann::json& answer, std::string_view wanted);

}  // namespace morvane::assistant

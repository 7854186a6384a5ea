/*
 * Talks to the local model server over plain HTTP. Each call builds its own client with no proxy
 * and its own timeout, joins the endpoint base with an API path, and for a generate request posts
 * a JSON body and sorts what came back into a GenerateOutcome kind. Callers use the outcome in a
 * fixed order: first they check `kind`, and only for kAnswer do they call generated_text to get
 * the model's text. model_in_tags checks a model list answer by comparing ids normalised the same
 * way on both sides.
 */
#include "assistant/ollama.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "base/unicode_space.h"
#include "base/utf8.h"
#include "json/writer.h"
#include "net/json_body.h"
#include "net/test_seams.h"

namespace morvane::assistant {
namespace {

// Trimmed and in Unicode lower case.
std::string normalise_model_id(std::string_view id) {
  // The lower casing uses the root locale, so the result does not depend on the user's language.
  // Example: " Gemma4:E4B " becomes "gemma4:e4b".
  std::string_view trimmed = trim_unicode_space(id);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), trimmed.size()));
  std::string out;
  text.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

}  // namespace

OllamaEndpoint default_ollama_endpoint() {
  // A test build's override wins over the fixed local address.
  return {net::test_seams().ollama_url.value_or(std::string(kOllamaBaseUrl))};
}

Result<net::Url> ollama_url(const OllamaEndpoint& endpoint, std::string_view path) {
  return net::Url::parse(endpoint.base_url + std::string(path));
}

Result<net::HttpClient> ollama_client(std::chrono::milliseconds timeout) {
  net::ClientOptions options;
  options.timeout = timeout;
  options.bypass_proxy = true;
  options.protocols = "http";
  return net::HttpClient::create(std::move(options));
}

std::string generate_body(const GenerateRequest& request) {
  // nlohmann::json keeps object members sorted by key, which gives the byte order: model, options,
  // prompt, stream, system. "stream": false asks the server for one whole answer instead of a line
  // stream.
  nlohmann::json body = nlohmann::json::object();
  body["model"] = kOllamaModel;
  body["prompt"] = request.prompt;
  body["stream"] = false;
  body["options"] = {{"temperature", request.temperature}, {"num_predict", request.num_predict}};
  if (request.system) body["system"] = *request.system;
  return json::value_text(body);
}

GenerateOutcome generate(const OllamaEndpoint& endpoint, const GenerateRequest& request,
                         std::chrono::milliseconds timeout) {
  using Kind = GenerateOutcome::Kind;
  // Builds a failure outcome with an empty `answer`, so generated_text returns nothing for it.
  auto failed = [](Kind kind, std::string text, long status = 0) {
    GenerateOutcome outcome;
    outcome.kind = kind;
    outcome.text = std::move(text);
    outcome.status = status;
    return outcome;
  };
  auto client = ollama_client(timeout);
  if (!client.ok()) return failed(Kind::kClientError, client.error().text);
  auto url = ollama_url(endpoint, "/api/generate");
  if (!url.ok()) return failed(Kind::kClientError, url.error().text);

  net::Request post;
  post.method = "POST";
  post.headers = {"Content-Type: application/json"};
  post.body = generate_body(request);
  std::string body;
  net::Outcome sent = client->fetch(*url, post, body);
  if (sent.stage == net::Stage::kBeforeStatus) return failed(Kind::kUnreachable, sent.error_text);

  long status = sent.head->status;
  // 404 is checked before the general failure branch so it becomes kModelMissing, and its body is
  // not kept.
  if (status == 404) return failed(Kind::kModelMissing, "", status);
  if (!sent.head->success()) {
    // The body as text, or nothing when it could not be read whole.
    return failed(Kind::kFailureStatus, sent.complete() ? utf8_lossy(body) : std::string(), status);
  }
  // A success status whose body was cut off is a body error that carries the client's text, not a
  // failure status.
  if (!sent.complete()) return failed(Kind::kBadBody, sent.error_text, status);
  auto parsed = net::parse_json_body(body);
  if (!parsed.ok()) return failed(Kind::kBadBody, parsed.error().text, status);
  GenerateOutcome outcome;
  outcome.kind = Kind::kAnswer;
  outcome.status = status;
  outcome.answer = std::move(parsed).value();
  return outcome;
}

std::optional<std::string> generated_text(const GenerateOutcome& outcome) {
  if (!outcome.answer.is_object()) return std::nullopt;
  auto response = outcome.answer.find("response");
  if (response == outcome.answer.end() || !response->is_string()) return std::nullopt;
  return response->get<std::string>();
}

// Example: wanted "Gemma" becomes id "gemma" with the extra form "gemma:latest", so a listed
// "gemma:LATEST" matches. A wanted id that already has a tag, such as "gemma4:e4b", matches only
// that exact tag.
bool model_in_tags(const nlohmann::json& answer, std::string_view wanted) {
  std::string id = normalise_model_id(wanted);
  std::optional<std::string> latest;
  if (id.find(':') == std::string::npos) latest = id + ":latest";
  if (!answer.is_object()) return false;
  auto models = answer.find("models");
  if (models == answer.end() || !models->is_array()) return false;
  for (const nlohmann::json& element : *models) {
    if (!element.is_object()) continue;
    // Each element may name the model in either member; a match in one of them is enough.
    for (const char* key : {"name", "model"}) {
      auto member = element.find(key);
      if (member == element.end() || !member->is_string()) continue;
      std::string listed = normalise_model_id(member->get_ref<const std::string&>());
      if (listed == id || (latest && listed == *latest)) return true;
    }
  }
  return false;
}

}  // namespace morvane::assistant

// The model download streams one JSON object per line; a line counts once its line feed has
// arrived, so a line split across chunks waits for the rest and a last line without a line feed
// is never processed.
#include "assistant/assistant_commands.h"
#include "base/utf8.h"
#include "json/writer.h"
#include "net/json_body.h"

namespace morvane::assistant {
namespace {

// The cap passed to first_chars for detail taken from a failure body or from the stream's last
// error line, so a long server message cannot swell the command's error text.
constexpr size_t kDetailChars = 200;

// Only an unsigned JSON integer counts; an absent member, a string, a negative number or a float
// such as 5.5 all give 0. So {"completed":-1} is reported as completed 0.
uint64_t unsigned_member(const nlohmann::json& line, const char* key) {
  auto it = line.find(key);
  return it != line.end() && it->is_number_unsigned() ? it->get<uint64_t>() : 0;
}

// Cuts the streamed body into lines and turns each one into a progress event for the app. It also
// remembers whether any line had status "success" and the text of the latest error line, which the
// command reads once send has returned.
class PullProgress {
 public:
  explicit PullProgress(framework::AppHandle& app) : app_(app) {}

  // Lines are cut from the raw bytes before utf8_lossy runs, so a multibyte character split across
  // two chunks is joined again before conversion. Example: the chunks `{"status":"su` and
  // `ccess"}\n` give one processed line, and only after the second chunk arrives.
  void receive(std::string_view chunk) {
    buffer_.append(chunk);
    size_t start = 0;
    // Each pass leaves `start` on the byte after the feed just handled. If the buffer holds no
    // feed, `start` stays 0.
    for (size_t feed; (feed = buffer_.find('\n', start)) != std::string::npos; start = feed + 1)
      process(utf8_lossy(std::string_view(buffer_).substr(start, feed - start)));
    // Only whole lines are dropped, so the unfinished tail stays at the front for the next chunk.
    buffer_.erase(0, start);
  }

  bool succeeded() const { return succeeded_; }
  const std::optional<std::string>& last_error() const { return last_error_; }

 private:
  // Every line that parses as JSON sends exactly one event. A non-object line such as an array
  // still sends one, with zeros and an empty status. A later error line replaces `last_error_`,
  // and once `succeeded_` is set, no line clears it.
  void process(const std::string& text) {
    auto parsed = net::parse_json_body(text);
    if (!parsed.ok()) return;  // not a JSON document, e.g. an empty line
    const nlohmann::json& line = *parsed;
    std::string status;
    if (line.is_object()) {
      if (auto error = line.find("error"); error != line.end() && error->is_string())
        last_error_ = error->get<std::string>();
      if (auto it = line.find("status"); it != line.end() && it->is_string()) status = it->get<std::string>();
    }
    uint64_t completed = line.is_object() ? unsigned_member(line, "completed") : 0;
    uint64_t total = line.is_object() ? unsigned_member(line, "total") : 0;
    if (status == "success") succeeded_ = true;
    // The event is written by hand with its keys in byte order and the status escaped by
    // write_string. Example: {"status":"pulling","total":10,"completed":4} becomes
    // {"completed":4,"status":"pulling","total":10}.
    std::string payload = "{\"completed\":";
    json::write_uint(payload, completed);
    payload += ",\"status\":";
    json::write_string(payload, status);
    payload += ",\"total\":";
    json::write_uint(payload, total);
    payload += '}';
    app_.emit("ollama-pull-progress", std::move(payload));  // a failed delivery changes nothing here
  }

  framework::AppHandle& app_;
  std::string buffer_;  // bytes received after the last line feed
  bool succeeded_ = false;
  std::optional<std::string> last_error_;
};

}  // namespace

Result<std::string> ollama_pull_model(framework::AppHandle& app) {
  return ollama_pull_model_at(app, default_ollama_endpoint());
}

Result<std::string> ollama_pull_model_at(framework::AppHandle& app, const OllamaEndpoint& endpoint) {
  // A zero timeout means no total timeout, so a long download is not cut off by the client.
  auto client = ollama_client(std::chrono::milliseconds(0));
  if (!client.ok()) return CommandError{"client_error:" + client.error().text};
  auto url = ollama_url(endpoint, "/api/pull");
  if (!url.ok()) return CommandError{"client_error:" + url.error().text};

  net::Request request;
  request.method = "POST";
  request.headers = {"Content-Type: application/json"};
  request.body = "{\"name\":" + json::string_text(kOllamaModel) + "}";

  PullProgress progress(app);
  bool success_status = false;
  std::string failure_body;  // a failure status's body, for its detail
  net::StreamHandlers handlers;
  // The status decides where every later chunk goes: on success, into line splitting and progress
  // events; otherwise, kept whole so the error detail can be read from it.
  handlers.on_head = [&](const net::ResponseHead& head) {
    success_status = head.success();
    return true;
  };
  handlers.on_body = [&](std::string_view chunk) {
    if (success_status)
      progress.receive(chunk);
    else
      failure_body.append(chunk);
    return true;
  };
  net::Outcome outcome = client->send(*url, request, handlers);

  // Nothing came back before a status line. A refused connection is reported as the server not
  // being installed, and any other failure carries the client's text.
  if (outcome.stage == net::Stage::kBeforeStatus) {
    if (outcome.no_connection) return CommandError{"ollama_not_installed"};
    return CommandError{"pull_failed:" + outcome.error_text};
  }
  // The detail is the body's string `error` member when the body is a JSON object; otherwise it is
  // the raw body, or empty if the body was cut off. Example: status 500 with {"error":"disk full"}
  // gives "pull_failed:HTTP 500 disk full".
  if (!success_status) {
    std::string body = outcome.complete() ? utf8_lossy(failure_body) : std::string();
    std::string detail = body;
    if (auto parsed = net::parse_json_body(body); parsed.ok() && parsed->is_object())
      if (auto error = parsed->find("error"); error != parsed->end() && error->is_string())
        detail = error->get<std::string>();
    return CommandError{"pull_failed:HTTP " + std::to_string(outcome.head->status) + " " +
                        std::string(first_chars(detail, kDetailChars))};
  }
  // This check comes before succeeded(), so a transfer interrupted after a success line still
  // counts as a stream error.
  if (!outcome.complete()) return CommandError{"stream_error:" + outcome.error_text};
  if (progress.succeeded()) return std::string("ok");
  // The stream ended normally without a success line, so the last error line the server sent
  // explains the failure.
  if (progress.last_error())
    return CommandError{"pull_failed:" + std::string(first_chars(*progress.last_error(), kDetailChars))};
  return CommandError{"pull_failed:no success status received"};
}

}  // namespace morvane::assistant

// http_client.h: the one HTTP client of the native side, on libcurl. A client is made per command
// call and dropped with it; nothing (handle, connection, answer) is shared between calls.
//
// What a caller can rely on:
// - The total timeout runs from the start of a request over connecting, sending, waiting for the
//   status and reading the whole body; zero means none.
// - The status is known once the response's header block has arrived, so a failure before any
//   status (refused, unreachable, timed out, TLS) is told apart from one while the body is read.
// - Redirects are never followed here: a caller that accepts one checks the next address itself.
// - TLS peers are always verified; a test build may name another CA bundle, never switch it off.
// - No signals are used (safe on worker threads); an empty "Expect:" header is always sent, so a
//   POST never waits for "100 Continue".
// One client is used by one thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "net/url.h"

namespace morvane::net {

struct Header {
  std::string name;
  std::string value;
};

struct ResponseHead {
  long status = 0;
  std::vector<Header> headers;

  bool success() const { return status >= 200 && status <= 299; }
  // The first header of that name (ASCII letters in any case), or nullptr.
  const std::string* find(std::string_view name) const;
};

struct ClientOptions {
  std::chrono::milliseconds timeout{0};  // total; zero: no limit
  // Loopback peers are never reached through a proxy: their requests carry the user's figures.
  bool bypass_proxy = false;
  std::string protocols = "http,https";
  // libcurl connect-to entries "HOST:PORT:ADDR:PORT" (test builds point the maker's hosts at a
  // loopback fake this way; the URL, host name and certificate check stay as they are).
  std::vector<std::string> connect_to;
  // A PEM CA bundle used instead of the system's. Peers are verified against it all the same.
  std::optional<std::string> ca_file;
  std::string user_agent = "Morvane";
};

struct Request {
  std::string method = "GET";        // "GET" or "POST"
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent with POST
};

enum class Stage {
  kBeforeStatus,  // failed before a status arrived
  kBody,          // the status arrived, then the transfer failed or was stopped
  kComplete,      // the whole answer arrived
};

struct Outcome {
  Stage stage = Stage::kBeforeStatus;
  std::optional<ResponseHead> head;  // set once the header block arrived
  std::string error_text;            // the client's display text, when not complete
  bool no_connection = false;        // no connection could be made (refused, unresolvable)
  bool stopped = false;              // a handler asked to stop

  bool complete() const { return stage == Stage::kComplete; }
};

struct StreamHandlers {
  // Called once, when the final header block has arrived; false stops the transfer.
  std::function<bool(const ResponseHead& head)> on_head;
  // Called for each received piece of the body, in order; false stops the transfer.
  std::function<bool(std::string_view chunk)> on_body;
};

class HttpClient {
 public:
  // Fails with the library's text when no handle can be made.
  static Result<HttpClient> create(ClientOptions options);

  HttpClient(HttpClient&& other) noexcept;
  HttpClient& operator=(HttpClient&& other) noexcept;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // Sends one request to `url` and streams the answer through `handlers`. Exceptions thrown by a
  // handler stop the transfer and are rethrown here.
  Outcome send(const Url& url, const Request& request, const StreamHandlers& handlers);

  // The same, gathering the body into `body`.
  Outcome fetch(const Url& url, const Request& request, std::string& body);

 private:
  HttpClient(void* curl, ClientOptions options) : curl_(curl), options_(std::move(options)) {}
  void* curl_ = nullptr;
  ClientOptions options_;
};

}  // namespace morvane::net

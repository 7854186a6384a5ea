// scripted_server.h: an HTTP or HTTPS server on 127.0.0.1 and an ephemeral port whose answers a
// test writes down beforehand: status, body pieces, pauses, a connection cut mid-body, or a
// redirect. It records every request it receives. Stops (and waits for its handlers) when
// destroyed; a pause ends early once the server stops, so no test waits for a long script.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace morvane::testing_support {

struct ScriptedReply {
  int status = 200;
  std::string content_type = "application/json";
  // The body, sent piece by piece. One piece with no pause goes out with its Content-Length; more
  // pieces, or pauses, go out chunked (no Content-Length).
  std::vector<std::string> chunks;
  std::chrono::milliseconds before_status{0};
  std::chrono::milliseconds between_chunks{0};
  // Announces `announced_length` and closes the connection after the pieces, short of it.
  bool cut_short = false;
  size_t announced_length = 0;
  // Further headers of the answer (Location, ...).
  std::vector<std::pair<std::string, std::string>> headers;

  static ScriptedReply json(int status, std::string body) {
    ScriptedReply reply;
    reply.status = status;
    reply.chunks = {std::move(body)};
    return reply;
  }
};

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string body;
  std::map<std::string, std::string> headers;
};

class ScriptedServer {
 public:
  // Plain HTTP.
  ScriptedServer();
  // HTTPS with this certificate chain and key (PEM files).
  ScriptedServer(const std::string& cert_file, const std::string& key_file);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string base_url() const;

  // The answer to every later request for `path` (the target without its query).
  void script(const std::string& path, ScriptedReply reply);
  std::vector<ReceivedRequest> requests() const;
  size_t request_count(const std::string& path) const;

 private:
  void start();
  bool pause(std::chrono::milliseconds duration) const;

  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, ScriptedReply> scripts_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace morvane::testing_support

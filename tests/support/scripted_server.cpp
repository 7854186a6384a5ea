/*
 * Runs an httplib server bound to loopback on a background thread and answers from replies that
 * tests store by path. start registers one handler for GET and POST on every path; under mutex_ it
 * records each request and copies the reply scripted for the path without its query. script,
 * requests and request_count share that mutex with the handler. The destructor sets stopping_
 * before stopping the server, so handlers waiting in pause return early and the listening thread
 * can be joined.
 */
#include "support/scripted_server.h"

#include <httplib.h>

#include <stdexcept>

namespace morvane::testing_support {

ScriptedServer::ScriptedServer() : server_(std::make_unique<httplib::Server>()) { start(); }

ScriptedServer::ScriptedServer(const std::string& cert_file, const std::string& key_file)
    : server_(std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str())), tls_(true) {
  // An SSL server whose certificate or key did not load reports itself invalid, and start is never
  // reached.
  if (!server_->is_valid()) throw std::runtime_error("the TLS test server could not load its certificate");
  start();
}

ScriptedServer::~ScriptedServer() {
  // Set first so any handler sleeping in pause gives up its reply instead of holding up stop and
  // the join.
  stopping_ = true;
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string ScriptedServer::base_url() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void ScriptedServer::script(const std::string& path, ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_[path] = std::move(reply);
}

std::vector<ReceivedRequest> ScriptedServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t ScriptedServer::request_count(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  for (const ReceivedRequest& request : requests_)
    if (request.target.substr(0, request.target.find('?')) == path) ++count;
  return count;
}

// Sleeps in 5 ms steps and returns false as soon as stopping_ is seen, which tells the caller to
// abandon the rest of its reply.
bool ScriptedServer::pause(std::chrono::milliseconds duration) const {
  auto until = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return !stopping_;
}

void ScriptedServer::start() {
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    ReceivedRequest received{req.method, req.target, req.body, {}};
    for (const auto& [name, value] : req.headers) received.headers[name] = value;
    ScriptedReply reply;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(received);
      // req.path has no query, matching the key rule that script and request_count use.
      auto it = scripts_.find(req.path);
      if (it != scripts_.end()) {
        // A copy, so the lock is not held while the reply pauses or sends its body.
        reply = it->second;
        found = true;
      }
    }
    if (!found) {
      // An unscripted path gets 599, a status no scripted reply is expected to use.
      res.status = 599;
      res.set_content("no script for this path", "text/plain");
      return;
    }
    if (!pause(reply.before_status)) return;
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    // Shared so the content providers, which httplib may call after this handler returns, keep the
    // pieces alive.
    auto chunks = std::make_shared<std::vector<std::string>>(reply.chunks);
    auto between = reply.between_chunks;
    if (reply.cut_short) {
      // The provider writes every piece on its first call and returns false, ending the
      // connection; with 100 announced and 40 bytes of pieces, the client sees 60 bytes missing.
      res.set_content_provider(reply.announced_length, reply.content_type.c_str(),
                               [chunks](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset != 0) return false;
                                 for (const std::string& chunk : *chunks) sink.write(chunk.data(), chunk.size());
                                 return false;  // closes the connection short of the announced length
                               });
    } else if (chunks->size() == 1 && between.count() == 0) {
      res.set_content(chunks->front(), reply.content_type.c_str());
    } else if (!chunks->empty()) {
      res.set_chunked_content_provider(reply.content_type.c_str(),
                                       [chunks, between, this](size_t, httplib::DataSink& sink) {
                                         for (size_t i = 0; i < chunks->size(); ++i) {
                                           // The pause comes before each piece after the first; a
                                           // stop in the middle aborts the stream without
                                           // sink.done().
                                           if (i > 0 && !pause(between)) return false;
                                           sink.write((*chunks)[i].data(), (*chunks)[i].size());
                                         }
                                         sink.done();
                                         return true;
                                       });
    }
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  // Port 0 binding picks an ephemeral port; a non-positive result means binding failed.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server could not bind to a loopback port");
  // Waiting until the server runs lets a test send requests as soon as the constructor returns.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace morvane::testing_support

// invocation.h: one call of a command from the front end. Whoever serves the command owns the
// invocation and answers it exactly once, from any thread; a second answer is ignored. An
// invocation that is dropped unanswered after it was handled answers with an error itself, so the
// front end's call never hangs.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane::framework {

class AppHandle;

// Normally the JSON object of arguments; in rare cases a raw byte body instead of JSON.
struct Payload {
  bool is_raw_bytes = false;
  nlohmann::json json = nlohmann::json::object();
  std::vector<uint8_t> bytes;
};

// The host's side of one call: receives the single answer as JSON text.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void resolve(std::string json_text) = 0;  // success; the text is the reply value
  virtual void reject(std::string json_text) = 0;   // failure; normally a JSON string
  // Success with a byte body (a file's content). Hosts that can carry bytes override this; the
  // fallback sends the Base64 text of the bytes as a JSON string.
  virtual void resolve_bytes(std::vector<uint8_t> bytes);
};

// Who made a call: the window and webview it came from, and whether the page is one of the
// application's own (local) pages. The default caller is nobody and passes no permission check.
struct Caller {
  std::string window;
  std::string webview;
  bool local = false;
};

class Invocation {
 public:
  Invocation(std::string command, Payload payload, std::shared_ptr<ReplySink> sink, AppHandle* app, Caller caller = {});
  Invocation(Invocation&&) noexcept;
  Invocation& operator=(Invocation&&) noexcept;
  ~Invocation();

  const std::string& command() const { return command_; }
  const Payload& payload() const { return payload_; }
  AppHandle& app() const { return *app_; }
  const Caller& caller() const { return caller_; }

  // Success with the exact JSON text of the reply value.
  void resolve(std::string json_text);
  // Success with a byte body, carried without a JSON array per byte.
  void resolve_bytes(std::vector<uint8_t> bytes);
  // Failure with an error text, sent as a JSON string holding it unchanged.
  void reject(const std::string& error_text);
  bool answered() const;
  // Lets go of the call without answering: the host then gives its own not-found reply.
  void release_unanswered();

 private:
  struct Channel;
  std::string command_;
  Payload payload_;
  std::shared_ptr<Channel> channel_;
  AppHandle* app_ = nullptr;
  Caller caller_;
};

}  // namespace morvane::framework

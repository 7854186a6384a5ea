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

// Normally the JSON object of arguments; in rare cases a raw byte body instead of JSON. Arguments
// that came as a request's text keep that text, and the parsed value is built from it only when
// something asks for it: a long list of records is read straight from the text (json/text_args.h).
// One thread at a time, like the invocation that holds it.
class Payload {
 public:
  bool is_raw_bytes = false;
  std::vector<uint8_t> bytes;

  // The arguments as a parsed value: an empty object unless set.
  const nlohmann::json& json() const;
  void set_json(nlohmann::json value);
  // Arguments as JSON text, which the caller has checked is one valid JSON value.
  void set_text(std::string json_text);
  // That text, or nullptr when the arguments were set as a parsed value.
  const std::string* text() const { return has_text_ ? &text_ : nullptr; }

 private:
  mutable nlohmann::json json_ = nlohmann::json::object();
  mutable bool parsed_ = true;
  bool has_text_ = false;
  std::string text_;
};

// The host's side of one call: receives the single answer as JSON text.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void resolve(std::string json_text) = 0;  // success; the text is the reply value
  virtual void reject(std::string json_text) = 0;   // failure; normally a JSON string
  // What the host sends before a success value. resolve_written() takes a buffer that starts with
  // this text and goes on with the value, so a long reply is never copied into the host's line.
  // A sink without a head takes the value through resolve().
  virtual std::string reply_head() const { return {}; }
  virtual void resolve_written(std::string buffer) { resolve(std::move(buffer)); }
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
  // A buffer to write the reply value into: it starts with what the host sends before the value.
  // Hand it to resolve_written() once the value's JSON text is appended.
  std::string reply_buffer() const;
  void resolve_written(std::string buffer);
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

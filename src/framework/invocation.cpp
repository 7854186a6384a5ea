/*
 * Carries one front-end call and ensures its sink receives at most one answer. The sink lives in a
 * shared Channel, and the first of resolve, resolve_written, resolve_bytes, reject or the
 * destructor claims that Channel's atomic flag; every later answer finds the flag set and is
 * dropped. A moved-from invocation has no channel, so it neither answers nor rejects. Payload
 * keeps argument text unparsed until json() is first called.
 */
#include "framework/invocation.h"

#include <atomic>

#include "framework/base64.h"
#include "json/writer.h"

namespace morvane::framework {

struct Invocation::Channel {
  std::shared_ptr<ReplySink> sink;
  std::atomic<bool> answered{false};

  // The exchange makes the claim atomic across threads, so exactly one caller gets true. A null
  // sink never claims, although the answered flag stays false.
  bool claim() { return sink && !answered.exchange(true); }
};

const nlohmann::json& Payload::json() const {
  if (!parsed_) {
    // The text was checked when it was read; a text that does not parse reads as null.
    json_ = nlohmann::json::parse(text_, nullptr, /*allow_exceptions=*/false);
    parsed_ = true;
  }
  return json_;
}

void Payload::set_json(nlohmann::json value) {
  json_ = std::move(value);
  parsed_ = true;
  // Setting a parsed value discards any text, so text() then returns nullptr.
  has_text_ = false;
  text_.clear();
}

void Payload::set_text(std::string json_text) {
  text_ = std::move(json_text);
  has_text_ = true;
  parsed_ = false;
}

void ReplySink::resolve_bytes(std::vector<uint8_t> bytes) { resolve(json::string_text(base64_encode(bytes))); }

Invocation::Invocation(std::string command, Payload payload, std::shared_ptr<ReplySink> sink, AppHandle* app,
                       Caller caller)
    : command_(std::move(command)),
      payload_(std::move(payload)),
      channel_(std::make_shared<Channel>()),
      app_(app),
      caller_(std::move(caller)) {
  channel_->sink = std::move(sink);
}

Invocation::Invocation(Invocation&&) noexcept = default;
Invocation& Invocation::operator=(Invocation&&) noexcept = default;

Invocation::~Invocation() {
  // Only an invocation that still holds an unclaimed channel sends this error; a released or
  // moved-from one sends nothing.
  if (channel_ && channel_->claim())
    channel_->sink->reject(json::string_text("command `" + command_ + "` ended without a reply"));
}

void Invocation::resolve(std::string json_text) {
  if (channel_ && channel_->claim()) channel_->sink->resolve(std::move(json_text));
}

std::string Invocation::reply_buffer() const {
  return channel_ && channel_->sink ? channel_->sink->reply_head() : std::string();
}

void Invocation::resolve_written(std::string buffer) {
  if (channel_ && channel_->claim()) channel_->sink->resolve_written(std::move(buffer));
}

void Invocation::resolve_bytes(std::vector<uint8_t> bytes) {
  if (channel_ && channel_->claim()) channel_->sink->resolve_bytes(std::move(bytes));
}

void Invocation::reject(const std::string& error_text) {
  if (channel_ && channel_->claim()) channel_->sink->reject(json::string_text(error_text));
}

// Dropping the channel keeps the destructor from rejecting, and answered() then reports true.
void Invocation::release_unanswered() { channel_.reset(); }

bool Invocation::answered() const { return !channel_ || channel_->answered; }

}  // namespace morvane::framework

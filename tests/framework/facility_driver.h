// facility_driver.h: calls framework commands of an application, as its window "main" would from
// the application's own page, and waits for each answer.
#pragma once

#include <future>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"

namespace morvane::framework::testing_facilities {

// ok is true for a resolved call; bytes is set only for a byte reply, and value is then null.
struct Answer {
  bool ok = false;
  nlohmann::json value;  // the reply, or the error string
  std::optional<std::vector<uint8_t>> bytes;
  // Gives an empty string for a success, or for an error value that is not a JSON string.
  std::string error() const { return ok || !value.is_string() ? "" : value.get<std::string>(); }
};

// Each answer parses its text with nlohmann::json::parse, which throws on text that is not JSON; a
// second answer makes the promise's set_value throw std::future_error.
class AnswerSink final : public ReplySink {
 public:
  void resolve(std::string text) override { done_.set_value({true, nlohmann::json::parse(text), std::nullopt}); }
  void reject(std::string text) override { done_.set_value({false, nlohmann::json::parse(text), std::nullopt}); }
  void resolve_bytes(std::vector<uint8_t> bytes) override { done_.set_value({true, nullptr, std::move(bytes)}); }
  // Blocks until an answer arrives; get_future may be called only once, so each sink can be waited
  // on once.
  Answer wait() { return done_.get_future().get(); }

 private:
  std::promise<Answer> done_;
};

// Every name in `commands` granted to the window "main" for local pages.
inline ResolvedCapability granting(std::initializer_list<std::string> commands) {
  ResolvedCapability capability;
  for (const auto& name : commands) {
    // Grants the name to the window "main" in the local execution context; a name given twice just
    // overwrites its entry.
    capability.allowed[name] = {GrantEntry{{"main"}, {}, std::nullopt, ExecutionContext::kLocal}};
  }
  return capability;
}

class FacilityDriver {
 public:
  FacilityDriver(AppContext context, std::initializer_list<const char*> plugins) {
    AppBuilder builder;
    for (const char* plugin : plugins) builder.plugin(plugin);
    app_ = std::move(builder.build(std::move(context))).value();
  }

  App& app() { return *app_; }

  // The default caller matches the grant made by granting;
  // TheCheckComesBeforeAnyArgumentAndMissingFacilitiesSaySo shows that another label or a false
  // last field is refused.
  Answer call(const std::string& command, nlohmann::json args = nlohmann::json::object(),
              Caller caller = {"main", "main", true}) {
    Payload payload;
    payload.set_json(std::move(args));
    return deliver(command, std::move(payload), std::move(caller));
  }

  // The headers become the payload's JSON beside the raw bytes, e.g. path and options for
  // write_file, or rid for write.
  Answer call_bytes(const std::string& command, std::vector<uint8_t> bytes, nlohmann::json headers) {
    Payload payload;
    payload.is_raw_bytes = true;
    payload.bytes = std::move(bytes);
    payload.set_json(std::move(headers));
    return deliver(command, std::move(payload), {"main", "main", true});
  }

 private:
  // Delivers the invocation and blocks until the sink gets an answer, so every call is synchronous
  // for the test.
  Answer deliver(const std::string& command, Payload payload, Caller caller) {
    auto sink = std::make_shared<AnswerSink>();
    app_->deliver_invocation(Invocation(command, std::move(payload), sink, app_.get(), std::move(caller)));
    return sink->wait();
  }

  std::unique_ptr<App> app_;
};

}  // namespace morvane::framework::testing_facilities

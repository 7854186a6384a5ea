// facility.h: the behaviour behind the framework's commands. A facility registers each of its
// commands under the full name ("plugin:fs|read_file"); the application hands every call that
// passed the permission check to the command registered for it, and answers one without a
// registration with the "not supported on this system" error.
//
// Registration happens before the host serves calls (while the application is built and while the
// host starts); lookups come on the host's main thread. A command answers its invocation exactly
// once, now or later, from any thread.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "framework/invocation.h"

namespace morvane::framework {

using FacilityCommand = std::function<void(Invocation invocation)>;

class FacilityTable {
 public:
  // Replaces an earlier registration of the same name.
  void add(std::string full_name, FacilityCommand command);
  const FacilityCommand* find(std::string_view full_name) const;

 private:
  std::map<std::string, FacilityCommand, std::less<>> commands_;
};

// "Command <name> is not supported on this system".
std::string not_supported_text(std::string_view command);

// What a command replies: a JSON value, or a byte body.
struct Reply {
  std::string json_text = "null";
  std::optional<std::vector<uint8_t>> bytes;

  static Reply value(const nlohmann::json& value);
  static Reply raw(std::vector<uint8_t> bytes);
};

using SyncCommand = std::function<Result<Reply>(const Invocation& invocation)>;

// Runs `body` inside the call and answers with its result. An exception becomes an error reply.
FacilityCommand answered_now(SyncCommand body);
// Runs `body` on the application's worker pool (for work that may wait on the system).
FacilityCommand answered_on_worker(SyncCommand body);
// Answers `invocation` with `result`.
void answer(Invocation& invocation, Result<Reply> result);

// --- reading arguments ---
// The call's argument object; for a call with a byte body, the headers that came with it.
const nlohmann::json& args_of(const Invocation& invocation);
// "invalid args `<key>` for command `<command>`: <detail>"
CommandError invalid_arg(const Invocation& invocation, std::string_view key, std::string_view detail);
// A member of `object` (nothing when absent or null).
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);
Result<std::string> required_string(const Invocation& invocation, const nlohmann::json& object, std::string_view key);
Result<std::optional<std::string>> optional_string(const Invocation& invocation, const nlohmann::json& object,
                                                   std::string_view key);
Result<bool> optional_bool(const Invocation& invocation, const nlohmann::json& object, std::string_view key,
                           bool fallback);
Result<std::optional<int64_t>> optional_int(const Invocation& invocation, const nlohmann::json& object,
                                            std::string_view key);
// The `options` member as an object ({} when absent or null). A text holding a JSON object is read
// too, since byte-body calls carry their options as a header text.
Result<nlohmann::json> options_of(const Invocation& invocation, const nlohmann::json& object);

}  // namespace morvane::framework

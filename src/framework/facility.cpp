/*
 * Implements the command table, the reply type and the helpers that facilities build their
 * commands from. A facility wraps a SyncCommand with answered_now or answered_on_worker. Both run
 * the body through run_guarded, which turns exceptions into errors, and pass the result to answer,
 * which rejects on an error, resolves with the bytes when a Reply carries them, and otherwise
 * resolves with the JSON text. The argument readers all go through member, so a missing key and a
 * JSON null are treated alike, and invalid_arg words every failure.
 */
#include "framework/facility.h"

#include <exception>

#include "framework/app_handle.h"
#include "json/writer.h"

namespace morvane::framework {

void FacilityTable::add(std::string full_name, FacilityCommand command) {
  commands_[std::move(full_name)] = std::move(command);
}

const FacilityCommand* FacilityTable::find(std::string_view full_name) const {
  auto it = commands_.find(full_name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::string not_supported_text(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " is not supported on this system";
  return text;
}

Reply Reply::value(const nlohmann::json& value) { return Reply{json::value_text(value), std::nullopt}; }
// A byte reply still carries the JSON text "null", but answer sends only the bytes when they are
// set.
Reply Reply::raw(std::vector<uint8_t> bytes) { return Reply{"null", std::move(bytes)}; }

void answer(Invocation& invocation, Result<Reply> result) {
  if (!result.ok()) {
    invocation.reject(result.error().text);
  } else if (result->bytes) {
    invocation.resolve_bytes(std::move(*result->bytes));
  } else {
    invocation.resolve(std::move(result->json_text));
  }
}

namespace {

Result<Reply> run_guarded(const SyncCommand& body, const Invocation& invocation) {
  try {
    return body(invocation);
  } catch (const std::exception& e) {
    return CommandError{e.what()};
  } catch (...) {
    // Anything thrown that does not derive from std::exception has no text, so the error names the
    // command instead.
    return CommandError{"command `" + invocation.command() + "` failed"};
  }
}

}  // namespace

FacilityCommand answered_now(SyncCommand body) {
  return [body = std::move(body)](Invocation invocation) { answer(invocation, run_guarded(body, invocation)); };
}

FacilityCommand answered_on_worker(SyncCommand body) {
  return [body = std::move(body)](Invocation invocation) {
    AppHandle& app = invocation.app();
    // The Invocation moves into a shared_ptr so that the spawned task can keep it alive after this
    // lambda returns.
    auto call = std::make_shared<Invocation>(std::move(invocation));
    app.spawn([body, call] { answer(*call, run_guarded(body, *call)); });
  };
}

const nlohmann::json& args_of(const Invocation& invocation) {
  // The static object keeps the returned reference valid when the payload is not an object, such
  // as a string or an array.
  static const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json& args = invocation.payload().json();
  return args.is_object() ? args : empty;
}

CommandError invalid_arg(const Invocation& invocation, std::string_view key, std::string_view detail) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += invocation.command();
  text += "`: ";
  text += detail;
  return CommandError{std::move(text)};
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  // An explicit JSON null counts as absent, so optional readers fall back to their defaults for
  // it.
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

Result<std::string> required_string(const Invocation& invocation, const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return invalid_arg(invocation, key, "a text is required");
  if (!value->is_string()) return invalid_arg(invocation, key, "expected a text");
  return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string(const Invocation& invocation, const nlohmann::json& object,
                                                   std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return std::optional<std::string>();
  if (!value->is_string()) return invalid_arg(invocation, key, "expected a text");
  return std::optional<std::string>(value->get<std::string>());
}

Result<bool> optional_bool(const Invocation& invocation, const nlohmann::json& object, std::string_view key,
                           bool fallback) {
  const nlohmann::json* value = member(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) return invalid_arg(invocation, key, "expected true or false");
  return value->get<bool>();
}

Result<std::optional<int64_t>> optional_int(const Invocation& invocation, const nlohmann::json& object,
                                            std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return std::optional<int64_t>();
  // A non-negative number that fits in int64_t is read through uint64_t. A float such as 1.0 or
  // 1.5 fails both tests and gets the error.
  if (value->is_number_unsigned() && value->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
    return std::optional<int64_t>(static_cast<int64_t>(value->get<uint64_t>()));
  }
  if (value->is_number_integer()) return std::optional<int64_t>(value->get<int64_t>());
  return invalid_arg(invocation, key, "expected a whole number");
}

Result<nlohmann::json> options_of(const Invocation& invocation, const nlohmann::json& object) {
  const nlohmann::json* value = member(object, "options");
  if (!value) return nlohmann::json::object();
  if (value->is_object()) return *value;
  if (value->is_string()) {
    // With exceptions off, bad text parses to a discarded value. That value is not an object, so
    // both "{" and "[1]" reach the error below.
    auto parsed = nlohmann::json::parse(value->get<std::string>(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) return parsed;
  }
  return invalid_arg(invocation, "options", "expected an object");
}

}  // namespace morvane::framework

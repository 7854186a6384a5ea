/*
 * Builds the rejection texts for arguments that do not read, and looks an argument up in a
 * payload; read_arg in args.h wraps each lookup failure through invalid_args.
 */
#include "commands/args.h"

namespace morvane::commands {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += detail;
  return text;
}

CommandError invalid_args(std::string_view command, std::string_view key, std::string_view detail) {
  return CommandError{invalid_args_text(command, key, detail), ErrorKind::kInvalidArgs};
}

CommandError missing_key(std::string_view command, std::string_view key) {
  std::string detail = "command ";
  detail += command;
  detail += " missing required key ";
  detail += key;
  // The detail names command and key again, e.g. "invalid args `id` for command `x`: command x
  // missing required key id".
  return invalid_args(command, key, detail);
}

Result<const nlohmann::json*> find_arg(const framework::Payload& payload, std::string_view command,
                                       std::string_view key) {
  if (payload.is_raw_bytes) {
    std::string detail = "command ";
    detail += command;
    detail += " expected a value for key ";
    detail += key;
    detail += " but the IPC call used a bytes payload";
    // Kind kFailed here; read_arg passes the text through invalid_args, which gives kInvalidArgs.
    return CommandError{std::move(detail)};
  }
  const nlohmann::json& object = payload.json();
  // A payload that is not an object reads every key as absent rather than failing.
  if (!object.is_object()) return static_cast<const nlohmann::json*>(nullptr);
  auto it = object.find(key);
  if (it == object.end()) return static_cast<const nlohmann::json*>(nullptr);
  // Points into the payload's tree, so it is valid only while the payload lives.
  return &*it;
}

}  // namespace morvane::commands

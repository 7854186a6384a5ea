// args.h: reading a command's arguments from its invocation, by key and type. A failed read gives
// the whole rejection text, "invalid args `{key}` for command `{command}`: {detail}" (kind
// kInvalidArgs); the caller answers with it and stops. Keys match byte for byte; members no
// argument names are ignored; only the optional types accept an absent key or null. Each type
// reads as json::read_as reads it (json/value_readers.h), records by their field tables.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"
#include "framework/invocation.h"
#include "json/traits.h"
#include "json/value_readers.h"

namespace morvane::commands {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail);
CommandError invalid_args(std::string_view command, std::string_view key, std::string_view detail);

// The value under `key`, nullptr when the key is absent (a payload that is not an object has no
// members), or the lookup's detail when the payload is a raw byte body.
Result<const nlohmann::json*> find_arg(const framework::Payload& payload, std::string_view command,
                                       std::string_view key);

template <class T>
Result<T> read_arg(const framework::Invocation& invocation, std::string_view key) {
  const std::string& command = invocation.command();
  auto found = find_arg(invocation.payload(), command, key);
  if (!found.ok()) return invalid_args(command, key, found.error().text);
  const nlohmann::json* value = found.value();
  if (value == nullptr) {
    if constexpr (json::IsOptional<T>::value) {
      return T{};
    } else {
      std::string detail = "command ";
      detail += command;
      detail += " missing required key ";
      detail += key;
      return invalid_args(command, key, detail);
    }
  }
  Result<T> read = json::read_as<T>(*value);
  if (!read.ok()) return invalid_args(command, key, read.error().text);
  return read;
}

}  // namespace morvane::commands

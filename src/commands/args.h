// args.h: reading a command's arguments from its invocation, by key and type. A failed read gives
// the whole rejection text, "invalid args `{key}` for command `{command}`: {detail}" (kind
// kInvalidArgs); the caller answers with it and stops. Keys match byte for byte; members no
// argument names are ignored; only the optional types accept an absent key or null. Each type
// reads as json::read_as reads it (json/value_readers.h), records by their field tables. A list
// of records (a bulk import) is read straight from the request's text when it came as text
// (json/text_args.h), with the same results and texts, so the long list is never a parsed tree.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.h"
#include "framework/invocation.h"
#include "json/record_fields.h"
#include "json/text_args.h"
#include "json/traits.h"
#include "json/value_readers.h"

namespace morvane::commands {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail);
CommandError invalid_args(std::string_view command, std::string_view key, std::string_view detail);

// The value under `key`, nullptr when the key is absent (a payload that is not an object has no
// members), or the lookup's detail when the payload is a raw byte body.
Result<const nlohmann::json*> find_arg(const framework::Payload& payload, std::string_view command,
                                       std::string_view key);

// "command {command} missing required key {key}", as the whole rejection text.
CommandError missing_key(std::string_view command, std::string_view key);

template <class T>
struct IsRecordList : std::false_type {};
template <json::Record R>
struct IsRecordList<std::vector<R>> : std::true_type {};

template <class T>
Result<T> read_arg(const framework::Invocation& invocation, std::string_view key) {
  const std::string& command = invocation.command();
  const framework::Payload& payload = invocation.payload();
  if constexpr (IsRecordList<T>::value) {
    if (!payload.is_raw_bytes && payload.text() != nullptr) {
      auto member = json::member_text(*payload.text(), key);
      if (!member) return missing_key(command, key);
      Result<T> read = json::read_text_as<T>(*member);
      if (!read.ok()) return invalid_args(command, key, read.error().text);
      return read;
    }
  }
  auto found = find_arg(payload, command, key);
  if (!found.ok()) return invalid_args(command, key, found.error().text);
  const nlohmann::json* value = found.value();
  if (value == nullptr) {
    if constexpr (json::IsOptional<T>::value) {
      return T{};
    } else {
      return missing_key(command, key);
    }
  }
  Result<T> read = json::read_as<T>(*value);
  if (!read.ok()) return invalid_args(command, key, read.error().text);
  return read;
}

}  // namespace morvane::commands

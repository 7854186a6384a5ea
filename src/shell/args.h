// args.h: reading a command's arguments from its invocation, by key and type. A failed read gives
// the whole rejection text, "invalid args `{key}` for command `{command}`: {detail}"; the caller
// answers with it and stops. Keys match byte for byte; members no argument names are ignored;
// only the optional types accept an absent key or null.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "framework/invocation.h"

namespace morvane::shell {

// Converts one present JSON value to the argument type T; the error is the reader's detail.
// Specialised for every argument type the commands use.
template <class T>
struct ArgReader;

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail);

// The value under `key`, nullptr when the key is absent (a payload that is not an object has no
// members), or the lookup's detail when the payload is a raw byte body.
Result<const nlohmann::json*> find_arg(const framework::Payload& payload, std::string_view command,
                                       std::string_view key);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
Result<T> read_arg(const framework::Invocation& invocation, std::string_view key) {
  const std::string& command = invocation.command();
  auto found = find_arg(invocation.payload(), command, key);
  if (!found.ok()) return CommandError{invalid_args_text(command, key, found.error().text)};
  const nlohmann::json* value = found.value();
  if (value == nullptr) {
    if constexpr (IsOptional<T>::value) {
      return T{};
    } else {
      std::string detail = "command ";
      detail += command;
      detail += " missing required key ";
      detail += key;
      return CommandError{invalid_args_text(command, key, detail)};
    }
  }
  Result<T> read = ArgReader<T>::read(*value);
  if (!read.ok()) return CommandError{invalid_args_text(command, key, read.error().text)};
  return read;
}

// Scalar types: string, integer (i64), unsigned 32-bit, count (u64), number, boolean.
template <>
struct ArgReader<std::string> {
  static Result<std::string> read(const nlohmann::json& value);
};
template <>
struct ArgReader<int64_t> {
  static Result<int64_t> read(const nlohmann::json& value);
};
template <>
struct ArgReader<uint32_t> {
  static Result<uint32_t> read(const nlohmann::json& value);
};
template <>
struct ArgReader<uint64_t> {
  static Result<uint64_t> read(const nlohmann::json& value);
};
template <>
struct ArgReader<uint8_t> {
  static Result<uint8_t> read(const nlohmann::json& value);
};
template <>
struct ArgReader<double> {
  static Result<double> read(const nlohmann::json& value);
};
template <>
struct ArgReader<bool> {
  static Result<bool> read(const nlohmann::json& value);
};
// A JSON value of any kind, passed on unchanged (the elements of a list of JSON values and rows).
template <>
struct ArgReader<nlohmann::json> {
  static Result<nlohmann::json> read(const nlohmann::json& value) { return value; }
};

// null reads as none; any other value as T.
template <class T>
struct ArgReader<std::optional<T>> {
  static Result<std::optional<T>> read(const nlohmann::json& value) {
    if (value.is_null()) return std::optional<T>{};
    Result<T> inner = ArgReader<T>::read(value);
    if (!inner.ok()) return inner.error();
    return std::optional<T>(std::move(inner).value());
  }
};

// The detail for a list argument that is not an array: "invalid type: {found}, expected a sequence".
CommandError not_a_sequence(const nlohmann::json& value);

// An array whose elements each read as T, in order; the first element that fails decides the
// detail, without naming its position. Lists of bytes, numbers, strings, rows, JSON values.
template <class T>
struct ArgReader<std::vector<T>> {
  static Result<std::vector<T>> read(const nlohmann::json& value) {
    if (!value.is_array()) return not_a_sequence(value);
    std::vector<T> items;
    items.reserve(value.size());
    for (const nlohmann::json& element : value) {
      Result<T> item = ArgReader<T>::read(element);
      if (!item.ok()) return item.error();
      items.push_back(std::move(item).value());
    }
    return items;
  }
};

}  // namespace morvane::shell

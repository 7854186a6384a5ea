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
#include "json/value_readers.h"
#include "store/record_args.h"
#include "store/records.h"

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

// Each argument type reads through its one reader: scalars through json/value_readers.h, records
// and record lists through store/record_args.h.
template <class T, Result<T> (*Read)(const nlohmann::json&)>
struct ReadWith {
  static Result<T> read(const nlohmann::json& value) { return Read(value); }
};

template <>
struct ArgReader<std::string> : ReadWith<std::string, json::read_string> {};
template <>
struct ArgReader<int64_t> : ReadWith<int64_t, json::read_i64> {};
template <>
struct ArgReader<uint32_t> : ReadWith<uint32_t, json::read_u32> {};
template <>
struct ArgReader<uint64_t> : ReadWith<uint64_t, json::read_u64> {};
template <>
struct ArgReader<uint8_t> : ReadWith<uint8_t, json::read_u8> {};
template <>
struct ArgReader<double> : ReadWith<double, json::read_f64> {};
template <>
struct ArgReader<bool> : ReadWith<bool, json::read_bool> {};
// A JSON value of any kind, passed on unchanged (the elements of a list of JSON values and rows).
template <>
struct ArgReader<nlohmann::json> {
  static Result<nlohmann::json> read(const nlohmann::json& value) { return value; }
};

template <>
struct ArgReader<store::Tx> : ReadWith<store::Tx, store::parse_tx_arg> {};
template <>
struct ArgReader<store::Goal> : ReadWith<store::Goal, store::parse_goal_arg> {};
template <>
struct ArgReader<store::Account> : ReadWith<store::Account, store::parse_account_arg> {};
template <>
struct ArgReader<store::Recurring> : ReadWith<store::Recurring, store::parse_recurring_arg> {};
template <>
struct ArgReader<store::Note> : ReadWith<store::Note, store::parse_note_arg> {};
template <>
struct ArgReader<std::vector<store::Tx>> : ReadWith<std::vector<store::Tx>, store::parse_tx_list_arg> {};
template <>
struct ArgReader<std::vector<store::Recurring>>
    : ReadWith<std::vector<store::Recurring>, store::parse_recurring_list_arg> {};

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

// An array whose elements each read as T, in order; the first element that fails decides the
// detail, without naming its position. Lists of bytes, numbers, strings, rows, JSON values.
template <class T>
struct ArgReader<std::vector<T>> {
  static Result<std::vector<T>> read(const nlohmann::json& value) {
    return json::read_list(value, [](const nlohmann::json& element) { return ArgReader<T>::read(element); });
  }
};

}  // namespace morvane::shell

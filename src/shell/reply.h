// reply.h: the reply rule shared by every command. Success resolves with the value's JSON text
// (no value as null, never an empty reply); failure rejects with the CommandError text unchanged.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "framework/invocation.h"
#include "json/writer.h"
#include "store/backups.h"
#include "store/record_json.h"

namespace morvane::shell {

// The JSON text of each kind of success value. Every concrete form is declared before the
// templates for optionals and lists, so that lists of records find their element's form.
inline void write_reply_value(std::string& out, bool value) { json::write_bool(out, value); }
inline void write_reply_value(std::string& out, int64_t value) { json::write_int(out, value); }
inline void write_reply_value(std::string& out, uint64_t value) { json::write_uint(out, value); }
inline void write_reply_value(std::string& out, uint32_t value) { json::write_uint(out, value); }
inline void write_reply_value(std::string& out, uint8_t value) { json::write_uint(out, value); }
inline void write_reply_value(std::string& out, double value) { json::write_double(out, value); }
inline void write_reply_value(std::string& out, const std::string& value) { json::write_string(out, value); }
// Generic values that bodies build or pass on: members in ascending byte order of their keys.
inline void write_reply_value(std::string& out, const nlohmann::json& value) { json::write_value(out, value); }

// Records in their compact JSON forms; the backup list in its own.
template <class R>
requires requires(std::string& out, const R& record) { store::serialize_record(out, record); }
void write_reply_value(std::string& out, const R& record) { store::serialize_record(out, record); }
inline void write_reply_value(std::string& out, const std::vector<store::BackupEntry>& entries) {
  out += store::serialize_backup_entries(entries);
}

template <class T>
void write_reply_value(std::string& out, const std::optional<T>& value);
template <class T>
void write_reply_value(std::string& out, const std::vector<T>& values);

template <class T>
void write_reply_value(std::string& out, const std::optional<T>& value) {
  if (value) {
    write_reply_value(out, *value);
  } else {
    json::write_null(out);
  }
}

template <class T>
void write_reply_value(std::string& out, const std::vector<T>& values) {
  out += '[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    write_reply_value(out, values[i]);
  }
  out += ']';
}

template <class T>
std::string reply_text(const T& value) {
  std::string out;
  write_reply_value(out, value);
  return out;
}

template <class T>
void reply_value(framework::Invocation& invocation, const T& value) {
  invocation.resolve(reply_text(value));
}

template <class T>
void reply(framework::Invocation& invocation, const Result<T>& result) {
  if (!result.ok()) {
    invocation.reject(result.error().text);
    return;
  }
  reply_value(invocation, result.value());
}

inline void reply(framework::Invocation& invocation, const Result<void>& result) {
  if (!result.ok()) {
    invocation.reject(result.error().text);
    return;
  }
  invocation.resolve("null");
}

}  // namespace morvane::shell

// reply.h: the reply rule shared by every command. Success resolves with the value's JSON text as
// json/value_writer.h writes it (no value as null, never an empty reply; records in their field
// order; generic JSON values with the members of every object in ascending byte order of their
// keys); failure rejects with the CommandError text unchanged.
#pragma once

#include <string>

#include "base/result.h"
#include "framework/invocation.h"
#include "json/value_writer.h"

namespace morvane::commands {

template <class T>
void reply_value(framework::Invocation& invocation, const T& value) {
  invocation.resolve(json::json_text(value));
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

}  // namespace morvane::commands

// reply.h: the reply rule shared by every command. Success resolves with the value's JSON text as
// json/value_writer.h writes it (no value as null, never an empty reply; records in their field
// order; generic JSON values with the members of every object in ascending byte order of their
// keys); failure rejects with the CommandError text unchanged.
//
// The value is written straight into the host's reply buffer, behind what the host sends before
// it, so the reply is never copied. A list that a body hands out as an ElementStream (the rows
// of a query) is written row by row as it is read; a row that fails on the way makes the reply
// that failure instead. A reply is made (render) while what it reads is still held, the
// connection of a query, and sent afterwards (send).
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "base/result.h"
#include "framework/invocation.h"
#include "json/value_writer.h"

namespace morvane::commands {

// A reply made and not yet sent: the host's buffer holding the value, or the error text.
struct Answer {
  bool ok = false;
  std::string text;
};

inline Answer failure(const CommandError& error) { return Answer{false, error.text}; }

template <class T>
Answer render_value(const framework::Invocation& invocation, T& value) {
  Answer answer{true, invocation.reply_buffer()};
  if constexpr (json::ElementStream<T>) {
    if (auto written = json::write_stream(answer.text, value); !written.ok()) return failure(written.error());
  } else {
    json::write_json(answer.text, value);
  }
  return answer;
}

template <class T>
requires(!std::is_void_v<T>) Answer render(const framework::Invocation& invocation, Result<T>& result) {
  if (!result.ok()) return failure(result.error());
  return render_value(invocation, result.value());
}

inline Answer render(const framework::Invocation& invocation, const Result<void>& result) {
  if (!result.ok()) return failure(result.error());
  Answer answer{true, invocation.reply_buffer()};
  answer.text += "null";
  return answer;
}

inline void send(framework::Invocation& invocation, Answer answer) {
  if (answer.ok) {
    invocation.resolve_written(std::move(answer.text));
  } else {
    invocation.reject(answer.text);
  }
}

template <class T>
void reply_value(framework::Invocation& invocation, T value) {
  send(invocation, render_value(invocation, value));
}

template <class T>
void reply(framework::Invocation& invocation, Result<T> result) {
  send(invocation, render(invocation, result));
}

}  // namespace morvane::commands

// record_text.h: records read back from JSON text the program wrote itself (a snapshot's payload,
// profiles.json), parsed once, straight into the records by their field tables (record_fields.h).
// The result is the whole record or the one error that ended the reading, with its position
// (json_error_text gives the display text that commands return). Accepted beyond the written form:
// keys in any order, unknown keys (their values checked for syntax and dropped, at any depth),
// missing fields that have a default, the array form of a record, and white space between tokens.
// A field's key given twice fails with "duplicate field `{key}`".
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/json_error.h"
#include "json/record_fields.h"
#include "json/text_reader.h"
#include "json/traits.h"
#include "json/value_readers.h"

namespace morvane::json {

// Reads the value at the reader's position into `out`. On false the reader holds the error; a
// record or list in `out` is then unchanged.
template <class T>
bool read_text(TextReader& in, T& out);

namespace text_detail {

template <Record R>
bool read_object(TextReader& in, R& record) {
  std::bitset<kFieldCount<R>> seen;
  std::string key;
  for (bool first = true;; first = false) {
    bool more = false;
    if (!in.next_key(first, more, key)) return false;
    if (!more) break;
    bool known = false;
    bool read = true;
    size_t i = 0;
    for_each_field<R>([&](const auto& f) {
      if (!known && f.key == key) {
        known = true;
        if (seen[i]) {
          read = in.fail("duplicate field `" + key + "`");
        } else {
          read = in.take_colon() && read_text(in, record.*(f.member));
          seen.set(i);
        }
      }
      ++i;
    });
    if (!read) return false;
    if (!known && (!in.take_colon() || !in.skip_value())) return false;
  }
  bool complete = true;
  size_t i = 0;
  for_each_field<R>([&](const auto& f) {
    if (complete && !seen[i] && f.absent == Absent::kRequired) complete = in.fail(missing_field_text(f.key));
    ++i;
  });
  return complete;
}

template <Record R>
bool read_array(TextReader& in, R& record) {
  bool ok = true;
  bool ended = false;
  size_t i = 0;
  for_each_field<R>([&](const auto& f) {
    if (!ok) return;
    if (!ended) {
      bool more = false;
      if (!in.next_element(i == 0, more)) {
        ok = false;
      } else if (more) {
        ok = read_text(in, record.*(f.member));
      } else {
        ended = true;
      }
    }
    if (ended && ok && f.absent != Absent::kInitial)
      ok = in.fail(invalid_length_text(i, struct_with_elements_text<R>()));
    ++i;
  });
  if (!ok) return false;
  return ended || in.close_array();
}

}  // namespace text_detail

template <class T>
bool read_text(TextReader& in, T& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    return in.read_string(out);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    return in.read_opt_string(out);
  } else if constexpr (std::is_same_v<T, bool>) {
    return in.read_bool(out);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return in.read_i64(out);
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return in.read_u32(out);
  } else if constexpr (std::is_same_v<T, double>) {
    return in.read_f64(out);
  } else if constexpr (IsVector<T>::value) {
    if (in.peek() != '[') return in.fail_invalid_type(kWantSequence);
    in.take();
    T list;
    for (bool first = true;; first = false) {
      bool more = false;
      if (!in.next_element(first, more)) return false;
      if (!more) break;
      list.emplace_back();
      if (!read_text(in, list.back())) return false;
    }
    out = std::move(list);
    return true;
  } else if constexpr (Record<T>) {
    T record;
    int c = in.peek();
    if (c == '{') {
      in.take();
      if (!text_detail::read_object(in, record)) return false;
    } else if (c == '[') {
      in.take();
      if (!text_detail::read_array(in, record)) return false;
    } else {
      return in.fail_invalid_type(struct_text<T>());
    }
    out = std::move(record);
    return true;
  } else {
    static_assert(Record<T>, "no stored-text reader for this type");
  }
}

// The whole text as one T: only white space may follow it.
template <class T>
TextResult<T> read_stored(std::string_view text) {
  TextReader in(text);
  T value;
  if (!read_text(in, value) || !in.finish()) return in.error();
  return value;
}

}  // namespace morvane::json

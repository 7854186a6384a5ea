// text_args.h: command arguments read straight from the request's JSON text, without a parsed
// value in between: a bulk import's list goes from the line's text into its records. The result
// and every detail text are the ones read_as (value_readers.h) gives for the parsed value of the
// same text, with the same rules: keys that match no field are passed over, of several failing
// fields the first in the byte order of their keys decides, then the first missing field in
// field order. Where a text repeats a key the last one counts, as it does in the parsed object.
//
// The text must be valid JSON (the console's reader has checked the whole line); a text that is
// not fails with the reader's syntax error.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.h"
#include "json/record_fields.h"
#include "json/text_reader.h"
#include "json/traits.h"
#include "json/type_names.h"
#include "json/value_readers.h"

namespace morvane::json {

// The members of an object text, each as the text of its value. Of repeated keys the last
// counts, as in a parsed object.
struct ObjectMembers {
  bool is_object = false;  // false: the text is valid JSON, but no object, and has no members
  std::map<std::string, std::string_view, std::less<>> values;
};
// Nothing when the text is not one valid JSON value.
std::optional<ObjectMembers> object_members(std::string_view text,
                                            TextReader::SkippedNumbers skipped = TextReader::SkippedNumbers::kSyntax);

// The text of the member `key` of the object `object_text`; nothing when the text is no object or
// has no such member.
std::optional<std::string_view> member_text(std::string_view object_text, std::string_view key);

template <class T>
Result<T> read_text_as(std::string_view text);

namespace text_args_detail {

// A detail text, or nothing when the value read. A syntax error leaves nothing here but the
// reader failed; callers look at TextReader::failed().
using Detail = std::optional<std::string>;

// The value that stands where `wanted` was due, read and described.
inline Detail mismatch(TextReader& in, std::string_view wanted) {
  std::string found;
  if (!in.describe_next(found)) return std::nullopt;
  return invalid_type_text(found, wanted);
}

// The field indexes of R in the byte order of their keys, the order a parsed object keeps.
template <Record R>
const std::array<size_t, kFieldCount<R>>& key_order() {
  static const std::array<size_t, kFieldCount<R>> order = [] {
    std::array<std::string_view, kFieldCount<R>> keys;
    size_t i = 0;
    for_each_field<R>([&](const auto& f) { keys[i++] = f.key; });
    std::array<size_t, kFieldCount<R>> indexes;
    for (size_t k = 0; k < indexes.size(); ++k) indexes[k] = k;
    std::sort(indexes.begin(), indexes.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    return indexes;
  }();
  return order;
}

template <class M>
Detail read_value(TextReader& in, M& out);

// After a detail met at an element, the rest of the array is read for its syntax only: the reader
// stands after the value, as after any other, and the object around it reads on.
inline Detail skip_rest_of_array(TextReader& in, Detail detail) {
  for (;;) {
    bool more = false;
    if (!in.next_element(false, more) || !more || !in.skip_value()) return detail;
  }
}

template <Record R>
Detail read_record_array(TextReader& in, R& record) {
  in.take();
  Detail detail;
  bool ended = false;
  size_t i = 0;
  for_each_field<R>([&](const auto& f) {
    if (detail || in.failed()) return;
    if (!ended) {
      bool more = false;
      if (!in.next_element(i == 0, more)) return;
      if (more) {
        detail = read_value(in, record.*(f.member));
      } else {
        ended = true;
      }
    }
    if (ended && f.absent != Absent::kInitial) detail = invalid_length_text(i, struct_with_elements_text<R>());
    ++i;
  });
  if (in.failed()) return std::nullopt;
  if (detail) return ended ? detail : skip_rest_of_array(in, std::move(detail));
  if (ended) return std::nullopt;
  size_t length = kFieldCount<R>;
  for (;;) {
    bool more = false;
    if (!in.next_element(false, more)) return std::nullopt;
    if (!more) break;
    ++length;
    if (!in.skip_value()) return std::nullopt;
  }
  if (length > kFieldCount<R>) return invalid_length_text(length, "fewer elements in array");
  return std::nullopt;
}

template <Record R>
Detail read_record(TextReader& in, R& record) {
  int c = in.peek();
  if (c == '[') return read_record_array(in, record);
  if (c != '{') return mismatch(in, struct_text<R>());
  in.take();
  std::array<Detail, kFieldCount<R>> details;
  std::bitset<kFieldCount<R>> seen;
  const bool read = in.for_each_member([&](const std::string& key) {
    bool known = false;
    size_t i = 0;
    for_each_field<R>([&](const auto& f) {
      if (!known && f.key == key) {
        known = true;
        details[i] = read_value(in, record.*(f.member));
        seen.set(i);
      }
      ++i;
    });
    if (!known) in.skip_value();
    return !in.failed();
  });
  if (!read) return std::nullopt;
  for (size_t i : key_order<R>()) {
    if (details[i]) return details[i];
  }
  Detail missing;
  size_t i = 0;
  for_each_field<R>([&](const auto& f) {
    if (!missing && !seen[i] && f.absent == Absent::kRequired) missing = missing_field_text(f.key);
    ++i;
  });
  return missing;
}

template <class E>
Detail read_list(TextReader& in, std::vector<E>& out) {
  if (in.peek() != '[') return mismatch(in, kWantSequence);
  in.take();
  for (bool first = true;; first = false) {
    bool more = false;
    if (!in.next_element(first, more) || !more) return std::nullopt;
    out.emplace_back();
    if (auto detail = read_value(in, out.back())) return skip_rest_of_array(in, std::move(detail));
    if (in.failed()) return std::nullopt;
  }
}

template <class M>
Detail read_value(TextReader& in, M& out) {
  const int c = in.peek();
  if constexpr (std::is_same_v<M, std::string>) {
    if (c != '"') return mismatch(in, kWantString);
    in.read_string(out);
  } else if constexpr (std::is_same_v<M, bool>) {
    if (c != 't' && c != 'f') return mismatch(in, kWantBool);
    in.read_bool(out);
  } else if constexpr (std::is_same_v<M, double>) {
    if (!TextReader::starts_number(c)) return mismatch(in, kF64);
    TextReader::Number n;
    if (in.read_number(n)) out = n.as_double();
  } else if constexpr (std::is_integral_v<M>) {
    if (!TextReader::starts_number(c)) return mismatch(in, integer_type_name<M>());
    TextReader::Number n;
    if (!in.read_number(n)) return std::nullopt;
    if (n.kind == TextReader::Number::Kind::kFloat)
      return invalid_type_text(describe_double(n.f), integer_type_name<M>());
    Result<M> whole = n.kind == TextReader::Number::Kind::kUnsigned ? whole_as<M>(n.u) : whole_as<M>(n.i);
    if (!whole.ok()) return whole.error().text;
    out = *whole;
  } else if constexpr (IsOptional<M>::value) {
    if (c == 'n') {
      std::string null;
      in.describe_next(null);
      out.reset();
      return std::nullopt;
    }
    typename M::value_type inner{};
    if (auto detail = read_value(in, inner)) return detail;
    out = std::move(inner);
  } else if constexpr (IsVector<M>::value) {
    return read_list(in, out);
  } else if constexpr (Record<M>) {
    return read_record(in, out);
  } else {
    static_assert(Record<M>, "no text reader for this type");
  }
  return std::nullopt;
}

}  // namespace text_args_detail

template <class T>
Result<T> read_text_as(std::string_view text) {
  TextReader in(text);
  T value{};
  auto detail = text_args_detail::read_value(in, value);
  if (in.failed()) return json_command_error(in.error());
  if (detail) return CommandError{std::move(*detail)};
  return value;
}

}  // namespace morvane::json

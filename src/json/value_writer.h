// value_writer.h: the JSON text of any value a command replies with or the store keeps: texts,
// booleans, whole numbers, doubles, optionals (none as null), lists (arrays in their order),
// parsed JSON values, secrets (as the string they hold), and records in their field order
// (record_fields.h). Compact: no white space. Only profiles.json uses the pretty form.
//
// Every list goes through one ListWriter, whether its elements stand in a vector or come one by
// one from an ElementStream (the rows of a query, read while the reply is written).
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.h"
#include "base/secret_string.h"
#include "json/object_writer.h"
#include "json/record_fields.h"
#include "json/traits.h"
#include "json/writer.h"

namespace morvane::json {

template <class T>
void write_json(std::string& out, const T& value);

// What stands before each field's value in the compact form: {"id": before the first, ,"date":
// before the others. Made once per record type.
template <Record R>
const std::array<std::string, kFieldCount<R>>& field_openers() {
  static const std::array<std::string, kFieldCount<R>> openers = [] {
    std::array<std::string, kFieldCount<R>> texts;
    size_t i = 0;
    for_each_field<R>([&](const auto& f) {
      texts[i] += i == 0 ? '{' : ',';
      write_string(texts[i], f.key);
      texts[i] += ':';
      ++i;
    });
    return texts;
  }();
  return openers;
}

template <Record R>
void write_record(std::string& out, const R& record) {
  static_assert(kFieldCount<R> > 0, "a record has fields");
  const auto& openers = field_openers<R>();
  size_t i = 0;
  for_each_field<R>([&](const auto& f) {
    out += openers[i++];
    write_json(out, record.*(f.member));
  });
  out += '}';
}

// A JSON array written element by element: "[", the elements separated by ",", then "]" when the
// writer goes out of scope.
class ListWriter {
 public:
  explicit ListWriter(std::string& out) : out_(out), start_(out.size()) { out_ += '['; }
  ~ListWriter() { out_ += ']'; }
  ListWriter(const ListWriter&) = delete;
  ListWriter& operator=(const ListWriter&) = delete;

  // The list will hold about `count` elements: once the first ones show how long an element is,
  // the text reserves room for the rest, so a long reply is not copied as it grows. Room that is
  // never written is never touched.
  void expect(size_t count) { expected_ = count; }

  template <class T>
  void add(const T& element) {
    if (added_ > 0) out_ += ',';
    write_json(out_, element);
    if (++added_ == kSample && expected_ > kSample) {
      size_t per_element = (out_.size() - start_) / kSample + 1;
      out_.reserve(out_.size() + per_element * (expected_ - kSample) / 8 * 9 + 16);
    }
  }

 private:
  static constexpr size_t kSample = 64;
  std::string& out_;
  size_t start_;
  size_t added_ = 0;
  size_t expected_ = 0;
};

// Elements handed out one by one by for_each(visit), which fails with the first error met on the
// way (a row that does not read); expected_count() is how many there will be, when known.
template <class S>
concept ElementStream = requires(S& stream) {
  typename S::value_type;
  { stream.expected_count() } -> std::convertible_to<std::optional<size_t>>;
  {
    stream.for_each([](const typename S::value_type&) {})
    } -> std::same_as<Result<void>>;
};

// The stream's elements as a JSON array. On failure `out` holds part of the list; the caller
// drops it.
template <ElementStream S>
Result<void> write_stream(std::string& out, S& stream) {
  ListWriter list(out);
  if (auto count = stream.expected_count()) list.expect(*count);
  return stream.for_each([&](const typename S::value_type& element) { list.add(element); });
}

template <class T>
void write_json(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    write_bool(out, value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    write_int(out, value);
  } else if constexpr (std::is_integral_v<T>) {
    write_uint(out, value);
  } else if constexpr (std::is_same_v<T, double>) {
    write_double(out, value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    write_string(out, value);
  } else if constexpr (std::is_same_v<T, SecretString>) {
    write_string(out, value.view());
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    write_value(out, value);
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      write_json(out, *value);
    } else {
      write_null(out);
    }
  } else if constexpr (IsVector<T>::value) {
    ListWriter list(out);
    list.expect(value.size());
    for (const auto& element : value) list.add(element);
  } else if constexpr (Record<T>) {
    write_record(out, value);
  } else {
    static_assert(Record<T>, "no JSON form for this type");
  }
}

template <class T>
std::string json_text(const T& value) {
  std::string out;
  write_json(out, value);
  return out;
}

// The pretty form at `level` (its closing bracket indented by `level` steps): records and lists
// of them open one entry per line; every other value is written compactly. An empty list is "[]".
template <class T>
void write_pretty(std::string& out, const T& value, int level) {
  if constexpr (Record<T>) {
    ObjectWriter w(out, ObjectWriter::Pretty{level});
    for_each_field<T>([&](const auto& f) { write_pretty(w.key(f.key), value.*(f.member), w.entry_level()); });
  } else if constexpr (IsVector<T>::value) {
    if constexpr (Record<typename T::value_type>) {
      out += '[';
      for (size_t i = 0; i < value.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        ObjectWriter::indent(out, level + 1);
        write_pretty(out, value[i], level + 1);
      }
      if (!value.empty()) {
        out += '\n';
        ObjectWriter::indent(out, level);
      }
      out += ']';
    } else {
      write_json(out, value);
    }
  } else {
    write_json(out, value);
  }
}

template <class T>
std::string pretty_json_text(const T& value) {
  std::string out;
  write_pretty(out, value, 0);
  return out;
}

}  // namespace morvane::json

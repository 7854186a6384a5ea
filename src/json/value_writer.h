// value_writer.h: the JSON text of any value a command replies with or the store keeps: texts,
// booleans, whole numbers, doubles, optionals (none as null), lists (arrays in their order),
// parsed JSON values, secrets (as the string they hold), and records in their field order
// (record_fields.h). Compact: no white space. Only profiles.json uses the pretty form.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/secret_string.h"
#include "json/object_writer.h"
#include "json/record_fields.h"
#include "json/traits.h"
#include "json/writer.h"

namespace morvane::json {

template <class T>
void write_json(std::string& out, const T& value);

template <Record R>
void write_record(std::string& out, const R& record) {
  ObjectWriter w(out);
  for_each_field<R>([&](const auto& f) { write_json(w.key(f.key), record.*(f.member)); });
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
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ',';
      first = false;
      write_json(out, element);
    }
    out += ']';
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

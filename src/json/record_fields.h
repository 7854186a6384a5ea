// record_fields.h: the one field table of a record, from which its JSON writer (record_writer.h),
// its argument reader (value_readers.h) and its stored-text reader (record_text.h) are all made.
//
// A record is a plain struct whose members stand in the order of its JSON keys; its area defines,
// right after the struct, the hook that names its fields in that order:
//
//   struct Tx { int64_t id = 0; std::string date; ... };
//   constexpr auto json_fields(json::RecordTag<Tx>) {
//     return json::fields<Tx>("Tx", json::field("id", &Tx::id, json::Absent::kInitial),
//                             json::field("date", &Tx::date), ...);
//   }
//
// The name is the record's name in error texts ("struct Tx"); each field gives its key, its
// member, and how a reader fills it when its key is absent (required unless said otherwise). The
// member's type decides how its value is written and read. Every member's initial value is the
// value an absent field takes, so a default-constructed record is the "all absent" record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace morvane::json {

// What a field takes when its key is absent (object form) or the array ends before it.
enum class Absent {
  kRequired,    // reading fails
  kInitial,     // the record's initial value
  kObjectOnly,  // initial value in the object form; the array form needs the element (null allowed)
};

template <class R, class M>
struct Field {
  using Member = M;
  std::string_view key;
  M R::*member;
  Absent absent;
};

template <class R, class... M>
struct Fields {
  static constexpr size_t kCount = sizeof...(M);
  std::string_view name;
  std::tuple<Field<R, M>...> list;
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, Absent absent = Absent::kRequired) {
  return {key, member, absent};
}

template <class R, class... M>
constexpr Fields<R, M...> fields(std::string_view name, Field<R, M>... list) {
  return {name, std::tuple<Field<R, M>...>(list...)};
}

// The tag by which a record's hook is found (by argument-dependent lookup in the record's area).
template <class R>
struct RecordTag {};

template <class R>
concept Record = requires {
  json_fields(RecordTag<R>{});
};

template <Record R>
constexpr auto fields_of() {
  return json_fields(RecordTag<R>{});
}

template <Record R>
inline constexpr size_t kFieldCount = decltype(fields_of<R>())::kCount;

// Calls visit(field) for every field in order.
template <Record R, class Visit>
constexpr void for_each_field(Visit&& visit) {
  std::apply([&](const auto&... f) { (visit(f), ...); }, fields_of<R>().list);
}

// Calls visit(field) for field `index` only.
template <Record R, class Visit>
constexpr void visit_field(size_t index, Visit&& visit) {
  size_t i = 0;
  for_each_field<R>([&](const auto& f) {
    if (i++ == index) visit(f);
  });
}

// "struct Tx", and "struct Tx with 8 elements" (the array form's length).
template <Record R>
std::string struct_text() {
  return "struct " + std::string(fields_of<R>().name);
}
template <Record R>
std::string struct_with_elements_text() {
  constexpr size_t count = kFieldCount<R>;
  return struct_text<R>() + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

}  // namespace morvane::json

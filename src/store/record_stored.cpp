/*
 * Reads records straight from JSON text by following a table of fields for each record type,
 * without building a value tree first. Each Shape pairs the type's name, used in error messages,
 * with its Fields; each Field is a key, an absence rule and a reader that parses one value into
 * one member. read_record accepts a JSON object, matched by key, or an array, matched by table
 * position, and writes the caller's record only once all of it has been read. read_whole parses a
 * complete text into one top-level record.
 */
#include "store/record_stored.h"

#include <span>
#include <string>
#include <vector>

#include "json/value_readers.h"
#include "store/record_fields_internal.h"

namespace morvane::store {
namespace {

using json::TextReader;

// One entry of a record's table. Its index is both its position in the array form and its bit in
// read_object's `seen` mask.
template <class R>
struct Field {
  std::string_view key;
  Absent absent;
  bool (*read)(TextReader&, R&);
};

template <class R>
struct Shape {
  std::string_view name;  // "Tx", as in "struct Tx"
  std::span<const Field<R>> fields;
};

// Binds a member pointer to a TextReader read method at compile time, so each table entry can hold
// a plain function pointer.
template <class R, auto Member, auto Read>
bool field(TextReader& in, R& record) {
  return (in.*Read)(record.*Member);
}

// Each element is constructed in place and then read. On failure the partly filled list stays in
// the local record that read_record then drops.
template <class R, auto Member, auto ReadElement>
bool list_field(TextReader& in, R& record) {
  auto& list = record.*Member;
  if (in.peek() != '[') return in.fail_invalid_type(json::kWantSequence);
  in.take();
  for (bool first = true;; first = false) {
    bool more = false;
    if (!in.next_element(first, more)) return false;
    if (!more) return true;
    list.emplace_back();
    if (!ReadElement(in, list.back())) return false;
  }
}

template <class R>
bool read_object(TextReader& in, const Shape<R>& shape, R& record) {
  uint32_t seen = 0;  // bit i: field i was met; no record has more than 32 fields
  std::string key;
  for (bool first = true;; first = false) {
    bool more = false;
    if (!in.next_key(first, more, key)) return false;
    if (!more) break;
    size_t i = 0;
    while (i < shape.fields.size() && shape.fields[i].key != key) ++i;
    if (i == shape.fields.size()) {
      if (!in.take_colon() || !in.skip_value()) return false;
      continue;
    }
    if (seen & (1u << i)) return in.fail("duplicate field `" + key + "`");
    if (!in.take_colon() || !shape.fields[i].read(in, record)) return false;
    seen |= 1u << i;
  }
  // After the closing brace, only kRequired fields must have been met. kInitial and kObjectOnly
  // fields keep the value of the freshly constructed record.
  for (size_t i = 0; i < shape.fields.size(); ++i) {
    if (!(seen & (1u << i)) && shape.fields[i].absent == Absent::kRequired)
      return in.fail("missing field `" + std::string(shape.fields[i].key) + "`");
  }
  return true;
}

// Element i fills field i. If the array ends early, every remaining field must be kInitial. With
// kTxFields, six elements fill id through type, and account_id and goal_id keep their defaults.
// Five elements stop at "type", which is required, so the read fails. ProfileMeta's "image" is
// kObjectOnly: an object may leave it out, but an array must carry it.
template <class R>
bool read_array(TextReader& in, const Shape<R>& shape, R& record) {
  const size_t count = shape.fields.size();
  for (size_t i = 0; i < count; ++i) {
    bool more = false;
    if (!in.next_element(i == 0, more)) return false;
    if (more) {
      if (!shape.fields[i].read(in, record)) return false;
      continue;
    }
    for (size_t k = i; k < count; ++k) {
      if (shape.fields[k].absent == Absent::kInitial) continue;
      return in.fail("invalid length " + std::to_string(k) + ", expected struct " + std::string(shape.name) + " with " +
                     std::to_string(count) + (count == 1 ? " element" : " elements"));
    }
    return true;
  }
  // Once every field is filled, the array must close here.
  return in.close_array();
}

template <class R>
bool read_record(TextReader& in, const Shape<R>& shape, R& out) {
  // Reading into a local record leaves `out` unchanged on failure. It also starts every read from
  // default member values, which absent fields rely on.
  R record;
  int c = in.peek();
  if (c == '{' || c == '[') {
    in.take();
    if (!(c == '{' ? read_object(in, shape, record) : read_array(in, shape, record))) return false;
  } else {
    return in.fail_invalid_type("struct " + std::string(shape.name));
  }
  out = std::move(record);
  return true;
}

constexpr Absent kReq = Absent::kRequired;
constexpr Absent kInit = Absent::kInitial;
constexpr Absent kObj = Absent::kObjectOnly;

// The order in each table is the positional order of the array form.
const Field<Tx> kTxFields[] = {
    {"id", kInit, field<Tx, &Tx::id, &TextReader::read_i64>},
    {"date", kReq, field<Tx, &Tx::date, &TextReader::read_string>},
    {"desc", kReq, field<Tx, &Tx::desc, &TextReader::read_string>},
    {"category", kReq, field<Tx, &Tx::category, &TextReader::read_string>},
    {"amount", kReq, field<Tx, &Tx::amount, &TextReader::read_f64>},
    {"type", kReq, field<Tx, &Tx::type, &TextReader::read_string>},
    {"account_id", kInit, field<Tx, &Tx::account_id, &TextReader::read_i64>},
    {"goal_id", kInit, field<Tx, &Tx::goal_id, &TextReader::read_i64>},
};
const Shape<Tx> kTx{"Tx", kTxFields};

const Field<Goal> kGoalFields[] = {
    {"id", kInit, field<Goal, &Goal::id, &TextReader::read_i64>},
    {"name", kReq, field<Goal, &Goal::name, &TextReader::read_string>},
    {"target", kReq, field<Goal, &Goal::target, &TextReader::read_f64>},
    {"current", kReq, field<Goal, &Goal::current, &TextReader::read_f64>},
    {"deadline", kReq, field<Goal, &Goal::deadline, &TextReader::read_string>},
    {"category", kInit, field<Goal, &Goal::category, &TextReader::read_opt_string>},
    {"skip_months", kInit, field<Goal, &Goal::skip_months, &TextReader::read_opt_string>},
    {"goal_type", kInit, field<Goal, &Goal::goal_type, &TextReader::read_string>},
    {"milestones", kInit, field<Goal, &Goal::milestones, &TextReader::read_opt_string>},
};
const Shape<Goal> kGoal{"Goal", kGoalFields};

const Field<ProfileMeta> kProfileMetaFields[] = {
    {"id", kReq, field<ProfileMeta, &ProfileMeta::id, &TextReader::read_u32>},
    {"name", kReq, field<ProfileMeta, &ProfileMeta::name, &TextReader::read_string>},
    {"color", kReq, field<ProfileMeta, &ProfileMeta::color, &TextReader::read_string>},
    {"image", kObj, field<ProfileMeta, &ProfileMeta::image, &TextReader::read_opt_string>},
    {"is_owner", kReq, field<ProfileMeta, &ProfileMeta::is_owner, &TextReader::read_bool>},
    {"created_at", kReq, field<ProfileMeta, &ProfileMeta::created_at, &TextReader::read_string>},
};
const Shape<ProfileMeta> kProfileMeta{"ProfileMeta", kProfileMetaFields};

// Nested elements go through the public element readers, so each element may itself be an object
// or an array.
const Field<SnapPayload> kSnapPayloadFields[] = {
    {"tx", kReq, list_field<SnapPayload, &SnapPayload::tx, tx_from_json>},
    {"goals", kReq, list_field<SnapPayload, &SnapPayload::goals, goal_from_json>},
};
const Shape<SnapPayload> kSnapPayload{"SnapPayload", kSnapPayloadFields};

const Field<ProfilesFile> kProfilesFileFields[] = {
    {"profiles", kReq, list_field<ProfilesFile, &ProfilesFile::profiles, profile_meta_from_json>},
};
const Shape<ProfilesFile> kProfilesFile{"ProfilesFile", kProfilesFileFields};

// The text must hold one record, and in.finish() must then succeed. On either failure the error
// held by the reader is returned.
template <class R>
json::JsonResult<R> read_whole(std::string_view text, const Shape<R>& shape) {
  TextReader in(text);
  R record;
  if (!read_record(in, shape, record) || !in.finish()) return in.error();
  return record;
}

}  // namespace

bool tx_from_json(TextReader& in, Tx& out) { return read_record(in, kTx, out); }
bool goal_from_json(TextReader& in, Goal& out) { return read_record(in, kGoal, out); }
bool profile_meta_from_json(TextReader& in, ProfileMeta& out) { return read_record(in, kProfileMeta, out); }

json::JsonResult<SnapPayload> snap_payload_from_json(std::string_view text) { return read_whole(text, kSnapPayload); }
json::JsonResult<ProfilesFile> profiles_file_from_json(std::string_view text) {
  return read_whole(text, kProfilesFile);
}

}  // namespace morvane::store

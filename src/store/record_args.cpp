/*
 * Turns a JSON argument into a record using one table per record type. Each row names a key, says
 * what happens when that key or array element is absent, and gives a reader that converts the
 * value into one member. from_map looks up each object key in the table, or hands an array to
 * from_array, which walks the table by position. Both stop at the first reader that fails and
 * return its error unchanged. The exported functions only pick the table, and the parse_* names
 * are the map readers under the command names.
 */
#include "store/record_args.h"

#include <span>
#include <string>
#include <string_view>

#include "json/value_readers.h"
#include "store/record_fields_internal.h"

namespace morvane::store {
namespace {

namespace j = morvane::json;

// One table row: the key, matched byte for byte in the object form; the absent rule from
// record_fields_internal.h; and a reader that writes its result straight into the record.
template <class R>
struct Field {
  std::string_view key;
  Absent absent;
  Result<void> (*read)(const nlohmann::json&, R&);
};

// Both texts are used only in error messages. `length_expected` holds the field count written by
// hand, so adding a row to a table means updating that text too.
template <class R>
struct RecordShape {
  std::string_view expected;         // "struct Tx"
  std::string_view length_expected;  // "struct Tx with 8 elements"
  std::span<const Field<R>> fields;
};

// Bound at compile time to one member and one value reader, which gives every table row the same
// function type.
template <class R, auto Member, auto Read>
Result<void> assign(const nlohmann::json& value, R& record) {
  auto read = Read(value);
  if (!read.ok()) return read.error();
  record.*Member = std::move(read).value();
  return success();
}

template <class R>
Result<R> from_array(const nlohmann::json::array_t& elements, const RecordShape<R>& shape) {
  R record;
  const size_t count = shape.fields.size();
  // Walks the fields, not the elements, so every position past the array's end is checked against
  // its absent rule. For Tx, a 6-element array reads id through type, and account_id and goal_id
  // (kInitial) keep their initial values. A 4-element array stops at amount (kRequired) with
  // "invalid length 4, expected struct Tx with 8 elements".
  for (size_t i = 0; i < count; ++i) {
    const Field<R>& field = shape.fields[i];
    if (i < elements.size()) {
      auto read = field.read(elements[i], record);
      if (!read.ok()) return read.error();
    } else if (field.absent != Absent::kInitial) {
      return CommandError{"invalid length " + std::to_string(i) + ", expected " + std::string(shape.length_expected)};
    }
  }
  // Checked only after every field was read, so a bad value in an early element is reported before
  // an over-long array. A 9-element Tx array whose values all fit gives "invalid length 9,
  // expected fewer elements in array".
  if (elements.size() > count)
    return CommandError{"invalid length " + std::to_string(elements.size()) + ", expected fewer elements in array"};
  return record;
}

template <class R>
Result<R> from_map(const nlohmann::json& value, const RecordShape<R>& shape) {
  // An array given where a record is expected is read by position, so both argument forms go
  // through the same tables.
  if (value.is_array()) return from_array(value.get_ref<const nlohmann::json::array_t&>(), shape);
  if (!value.is_object()) return j::invalid_type(value, shape.expected);
  R record;
  uint32_t seen = 0;  // bit i: field i was met; no record has more than 32 fields
  // The first failing value decides by key order, not table order. For a Tx object {"date": 5,
  // "amount": "x"}, amount's error is returned, because "amount" sorts before "date".
  for (auto it = value.begin(); it != value.end(); ++it) {
    for (size_t i = 0; i < shape.fields.size(); ++i) {
      if (shape.fields[i].key != it.key()) continue;
      auto read = shape.fields[i].read(it.value(), record);
      if (!read.ok()) return read.error();
      seen |= 1u << i;
      break;
    }
  }
  // Reached only when every present key read cleanly. Absent kInitial and kObjectOnly fields keep
  // the record's initial values, and the first absent kRequired field in table order is named.
  for (size_t i = 0; i < shape.fields.size(); ++i) {
    if (!(seen & (1u << i)) && shape.fields[i].absent == Absent::kRequired)
      return CommandError{"missing field `" + std::string(shape.fields[i].key) + "`"};
  }
  return record;
}

constexpr Absent kReq = Absent::kRequired;
constexpr Absent kInit = Absent::kInitial;
constexpr Absent kObj = Absent::kObjectOnly;

// Row order is the array-form position of each field, so reordering rows changes the meaning of
// every positional argument.
const Field<Tx> kTxFields[] = {
    {"id", kInit, assign<Tx, &Tx::id, j::read_i64>},
    {"date", kReq, assign<Tx, &Tx::date, j::read_string>},
    {"desc", kReq, assign<Tx, &Tx::desc, j::read_string>},
    {"category", kReq, assign<Tx, &Tx::category, j::read_string>},
    {"amount", kReq, assign<Tx, &Tx::amount, j::read_f64>},
    {"type", kReq, assign<Tx, &Tx::type, j::read_string>},
    {"account_id", kInit, assign<Tx, &Tx::account_id, j::read_i64>},
    {"goal_id", kInit, assign<Tx, &Tx::goal_id, j::read_i64>},
};
const RecordShape<Tx> kTx{"struct Tx", "struct Tx with 8 elements", kTxFields};

const Field<Goal> kGoalFields[] = {
    {"id", kInit, assign<Goal, &Goal::id, j::read_i64>},
    {"name", kReq, assign<Goal, &Goal::name, j::read_string>},
    {"target", kReq, assign<Goal, &Goal::target, j::read_f64>},
    {"current", kReq, assign<Goal, &Goal::current, j::read_f64>},
    {"deadline", kReq, assign<Goal, &Goal::deadline, j::read_string>},
    {"category", kInit, assign<Goal, &Goal::category, j::read_opt_string>},
    {"skip_months", kInit, assign<Goal, &Goal::skip_months, j::read_opt_string>},
    {"goal_type", kInit, assign<Goal, &Goal::goal_type, j::read_string>},
    {"milestones", kInit, assign<Goal, &Goal::milestones, j::read_opt_string>},
};
const RecordShape<Goal> kGoal{"struct Goal", "struct Goal with 9 elements", kGoalFields};

const Field<Account> kAccountFields[] = {
    {"id", kInit, assign<Account, &Account::id, j::read_i64>},
    {"name", kReq, assign<Account, &Account::name, j::read_string>},
    {"bank", kInit, assign<Account, &Account::bank, j::read_string>},
    {"account_type", kInit, assign<Account, &Account::account_type, j::read_string>},
    {"iban", kInit, assign<Account, &Account::iban, j::read_string>},
    {"color", kInit, assign<Account, &Account::color, j::read_string>},
    {"is_default", kInit, assign<Account, &Account::is_default, j::read_bool>},
    {"created_at", kInit, assign<Account, &Account::created_at, j::read_string>},
};
const RecordShape<Account> kAccount{"struct Account", "struct Account with 8 elements", kAccountFields};

const Field<Recurring> kRecurringFields[] = {
    {"id", kInit, assign<Recurring, &Recurring::id, j::read_i64>},
    {"desc_pattern", kReq, assign<Recurring, &Recurring::desc_pattern, j::read_string>},
    {"category", kReq, assign<Recurring, &Recurring::category, j::read_string>},
    {"avg_amount", kReq, assign<Recurring, &Recurring::avg_amount, j::read_f64>},
    {"type", kReq, assign<Recurring, &Recurring::type, j::read_string>},
    {"interval_days", kReq, assign<Recurring, &Recurring::interval_days, j::read_i32>},
    {"last_seen", kReq, assign<Recurring, &Recurring::last_seen, j::read_string>},
    {"next_expected", kReq, assign<Recurring, &Recurring::next_expected, j::read_string>},
    {"confidence", kReq, assign<Recurring, &Recurring::confidence, j::read_f64>},
    {"active", kReq, assign<Recurring, &Recurring::active, j::read_bool>},
    {"account_id", kInit, assign<Recurring, &Recurring::account_id, j::read_i64>},
    {"paused_until", kInit, assign<Recurring, &Recurring::paused_until, j::read_opt_string>},
};
const RecordShape<Recurring> kRecurring{"struct Recurring", "struct Recurring with 12 elements", kRecurringFields};

// The kObj fields sit at positions 5 to 8, before created_at (kRequired, position 9). The object
// form may leave them out, but any array that reaches created_at must hold them.
const Field<Note> kNoteFields[] = {
    {"id", kInit, assign<Note, &Note::id, j::read_i64>},
    {"kind", kReq, assign<Note, &Note::kind, j::read_string>},
    {"title", kReq, assign<Note, &Note::title, j::read_string>},
    {"body", kReq, assign<Note, &Note::body, j::read_string>},
    {"done", kReq, assign<Note, &Note::done, j::read_bool>},
    {"due_date", kObj, assign<Note, &Note::due_date, j::read_opt_string>},
    {"due_time", kObj, assign<Note, &Note::due_time, j::read_opt_string>},
    {"link_tx_id", kObj, assign<Note, &Note::link_tx_id, j::read_opt_i64>},
    {"link_category", kObj, assign<Note, &Note::link_category, j::read_opt_string>},
    {"created_at", kReq, assign<Note, &Note::created_at, j::read_string>},
    {"updated_at", kReq, assign<Note, &Note::updated_at, j::read_string>},
    {"remind_minutes", kInit, assign<Note, &Note::remind_minutes, j::read_i32>},
    {"remind_dismissed", kInit, assign<Note, &Note::remind_dismissed, j::read_bool>},
};
const RecordShape<Note> kNote{"struct Note", "struct Note with 13 elements", kNoteFields};

}  // namespace

Result<Tx> tx_from_map(const nlohmann::json& value) { return from_map(value, kTx); }
Result<Goal> goal_from_map(const nlohmann::json& value) { return from_map(value, kGoal); }
Result<Account> account_from_map(const nlohmann::json& value) { return from_map(value, kAccount); }
Result<Recurring> recurring_from_map(const nlohmann::json& value) { return from_map(value, kRecurring); }
Result<Note> note_from_map(const nlohmann::json& value) { return from_map(value, kNote); }

Result<Tx> tx_from_array(const nlohmann::json::array_t& elements) { return from_array(elements, kTx); }
Result<Goal> goal_from_array(const nlohmann::json::array_t& elements) { return from_array(elements, kGoal); }
Result<Account> account_from_array(const nlohmann::json::array_t& elements) { return from_array(elements, kAccount); }
Result<Recurring> recurring_from_array(const nlohmann::json::array_t& elements) {
  return from_array(elements, kRecurring);
}
Result<Note> note_from_array(const nlohmann::json::array_t& elements) { return from_array(elements, kNote); }

// Each one reads through the map reader, so it accepts both the object and the array form.
Result<Tx> parse_tx_arg(const nlohmann::json& value) { return tx_from_map(value); }
Result<Goal> parse_goal_arg(const nlohmann::json& value) { return goal_from_map(value); }
Result<Account> parse_account_arg(const nlohmann::json& value) { return account_from_map(value); }
Result<Recurring> parse_recurring_arg(const nlohmann::json& value) { return recurring_from_map(value); }
Result<Note> parse_note_arg(const nlohmann::json& value) { return note_from_map(value); }

// Each element goes through the map reader, so one list may mix objects and arrays.
Result<std::vector<Tx>> parse_tx_list_arg(const nlohmann::json& value) { return j::read_list(value, tx_from_map); }
Result<std::vector<Recurring>> parse_recurring_list_arg(const nlohmann::json& value) {
  return j::read_list(value, recurring_from_map);
}

}  // namespace morvane::store

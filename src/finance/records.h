// records.h: the records of the finance area that cross the command interface, and the snapshot
// payload that the store keeps as JSON text. Each brings its field table (json/record_fields.h):
// the JSON writer, the argument reader and the stored-text reader all follow it. Records own their
// texts and lists, hold no references and have no behaviour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record_fields.h"

namespace morvane::finance {

using json::Absent;
using json::field;

// A new "save", the kind of a goal read without `goal_type`.
inline std::string default_goal_type() { return "save"; }

// The label a snapshot is stored under when the front end gives none.
inline std::string default_snapshot_label() { return "manual"; }

// A transaction. passes_import_checks looks only at its date, desc, amount and type, and
// json_export_text writes every member but account_id and goal_id.
struct Tx {
  int64_t id = 0;
  std::string date;
  std::string desc;
  std::string category;
  // On import it must be above 0 and at most kMaxImportAmount; a skipped row logs it with
  // plain_number_text.
  double amount = 0;
  std::string type;
  int64_t account_id = 0;
  int64_t goal_id = 0;
  // Compares member by member, so two records that both hold a NaN amount never compare equal.
  bool operator==(const Tx&) const = default;
};
// This table is separate from json_export_text, which names its own keys, so changing a key here
// does not change the export file.
constexpr auto json_fields(json::RecordTag<Tx>) {
  return json::fields<Tx>("Tx", field("id", &Tx::id, Absent::kInitial), field("date", &Tx::date),
                          field("desc", &Tx::desc), field("category", &Tx::category), field("amount", &Tx::amount),
                          field("type", &Tx::type), field("account_id", &Tx::account_id, Absent::kInitial),
                          field("goal_id", &Tx::goal_id, Absent::kInitial));
}

// goal_from_row builds this by position, so the member order must stay in step with the goals
// column list.
struct Goal {
  // add_goal replaces it with the new row's id; update_goal and delete_goal select the row by it.
  int64_t id = 0;
  std::string name;
  double target = 0;
  double current = 0;
  std::string deadline;
  std::optional<std::string> category;
  std::optional<std::string> skip_months;
  // A default-built Goal holds "save", and so does one read from a row whose goal_type is NULL.
  std::string goal_type = default_goal_type();
  std::optional<std::string> milestones;
  bool operator==(const Goal&) const = default;
};
// json_export_text writes neither goal_type nor milestones, whatever this table lists.
constexpr auto json_fields(json::RecordTag<Goal>) {
  return json::fields<Goal>(
      "Goal", field("id", &Goal::id, Absent::kInitial), field("name", &Goal::name), field("target", &Goal::target),
      field("current", &Goal::current), field("deadline", &Goal::deadline),
      field("category", &Goal::category, Absent::kInitial), field("skip_months", &Goal::skip_months, Absent::kInitial),
      field("goal_type", &Goal::goal_type, Absent::kInitial), field("milestones", &Goal::milestones, Absent::kInitial));
}

struct Account {
  int64_t id = 0;
  std::string name;
  std::string bank;
  std::string account_type;
  std::string iban;
  std::string color;
  bool is_default = false;
  std::string created_at;
  bool operator==(const Account&) const = default;
};
constexpr auto json_fields(json::RecordTag<Account>) {
  return json::fields<Account>(
      "Account", field("id", &Account::id, Absent::kInitial), field("name", &Account::name),
      field("bank", &Account::bank, Absent::kInitial), field("account_type", &Account::account_type, Absent::kInitial),
      field("iban", &Account::iban, Absent::kInitial), field("color", &Account::color, Absent::kInitial),
      field("is_default", &Account::is_default, Absent::kInitial),
      field("created_at", &Account::created_at, Absent::kInitial));
}

// detect_recurrings fills one of these for each group it scores, leaving id at 0, paused_until
// empty and active true.
struct Recurring {
  int64_t id = 0;
  std::string desc_pattern;
  std::string category;
  double avg_amount = 0;
  std::string type;
  // From detection, one of 7, 14, 30, 60, 90 or 365, chosen by the mean day gap between the
  // group's rows.
  int32_t interval_days = 0;
  std::string last_seen;
  // From detection, last_seen moved on by interval_days.
  std::string next_expected;
  // From detection, clamped to between 0.1 and 1; candidates are sorted on it, highest first, then
  // by desc_pattern and type.
  double confidence = 0;
  bool active = false;
  // From detection, the account that occurs most often among the group's rows; on a tie, the one
  // whose first row comes first.
  int64_t account_id = 0;
  std::optional<std::string> paused_until;
  bool operator==(const Recurring&) const = default;
};
constexpr auto json_fields(json::RecordTag<Recurring>) {
  return json::fields<Recurring>(
      "Recurring", field("id", &Recurring::id, Absent::kInitial), field("desc_pattern", &Recurring::desc_pattern),
      field("category", &Recurring::category), field("avg_amount", &Recurring::avg_amount),
      field("type", &Recurring::type), field("interval_days", &Recurring::interval_days),
      field("last_seen", &Recurring::last_seen), field("next_expected", &Recurring::next_expected),
      field("confidence", &Recurring::confidence), field("active", &Recurring::active),
      field("account_id", &Recurring::account_id, Absent::kInitial),
      field("paused_until", &Recurring::paused_until, Absent::kInitial));
}

// note_from_row builds this by position, so the member order must match the column list in
// notes.cpp.
struct Note {
  // Set by notes_add from the new row's id; the other note calls select their row by it.
  int64_t id = 0;
  std::string kind;
  std::string title;
  std::string body;
  // Stored as an integer; any nonzero value reads back as true.
  bool done = false;
  std::optional<std::string> due_date;
  std::optional<std::string> due_time;
  std::optional<int64_t> link_tx_id;
  std::optional<std::string> link_category;
  std::string created_at;
  std::string updated_at;
  // A NULL column reads as 0.
  int32_t remind_minutes = 0;
  bool remind_dismissed = false;
  bool operator==(const Note&) const = default;
};
// The four optional members are marked Absent::kObjectOnly, unlike the Absent::kInitial marks
// elsewhere in this file.
constexpr auto json_fields(json::RecordTag<Note>) {
  return json::fields<Note>(
      "Note", field("id", &Note::id, Absent::kInitial), field("kind", &Note::kind), field("title", &Note::title),
      field("body", &Note::body), field("done", &Note::done), field("due_date", &Note::due_date, Absent::kObjectOnly),
      field("due_time", &Note::due_time, Absent::kObjectOnly),
      field("link_tx_id", &Note::link_tx_id, Absent::kObjectOnly),
      field("link_category", &Note::link_category, Absent::kObjectOnly), field("created_at", &Note::created_at),
      field("updated_at", &Note::updated_at), field("remind_minutes", &Note::remind_minutes, Absent::kInitial),
      field("remind_dismissed", &Note::remind_dismissed, Absent::kInitial));
}

// The content of a snapshot, kept as compact JSON in `snapshots.payload`.
struct SnapPayload {
  // Holds the same two lists as Snapshot, which adds the row's id, timestamp and label.
  std::vector<Tx> tx;
  std::vector<Goal> goals;
  bool operator==(const SnapPayload&) const = default;
};
constexpr auto json_fields(json::RecordTag<SnapPayload>) {
  return json::fields<SnapPayload>("SnapPayload", field("tx", &SnapPayload::tx), field("goals", &SnapPayload::goals));
}

// A snapshot row with its payload unfolded, as the front end receives it.
struct Snapshot {
  int64_t id = 0;
  std::string timestamp;
  std::string label;
  std::vector<Tx> tx;
  std::vector<Goal> goals;
  bool operator==(const Snapshot&) const = default;
};
// Every field here is listed without an Absent mark.
constexpr auto json_fields(json::RecordTag<Snapshot>) {
  return json::fields<Snapshot>("Snapshot", field("id", &Snapshot::id), field("timestamp", &Snapshot::timestamp),
                                field("label", &Snapshot::label), field("tx", &Snapshot::tx),
                                field("goals", &Snapshot::goals));
}

// `config` is JSON text of the front end's making; it is written as one string, never unfolded.
struct Scenario {
  int64_t id = 0;
  std::string name;
  std::string config;
  std::string created_at;
  bool operator==(const Scenario&) const = default;
};
constexpr auto json_fields(json::RecordTag<Scenario>) {
  return json::fields<Scenario>("Scenario", field("id", &Scenario::id), field("name", &Scenario::name),
                                field("config", &Scenario::config), field("created_at", &Scenario::created_at));
}

// Has no id; its field table lists no Absent mark.
struct CategoryStat {
  std::string name;
  int64_t count = 0;
  double total_in = 0;
  double total_out = 0;
  std::string color;
  bool operator==(const CategoryStat&) const = default;
};
constexpr auto json_fields(json::RecordTag<CategoryStat>) {
  return json::fields<CategoryStat>("CategoryStat", field("name", &CategoryStat::name),
                                    field("count", &CategoryStat::count), field("total_in", &CategoryStat::total_in),
                                    field("total_out", &CategoryStat::total_out), field("color", &CategoryStat::color));
}

}  // namespace morvane::finance

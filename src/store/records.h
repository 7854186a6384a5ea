// records.h: the plain value records that cross the command interface and that the store keeps
// as JSON text (snapshot payloads, profiles.json). Fields stand in the order of their JSON keys:
// the writers emit them in this order and the array forms of the readers take them in this order.
// Every member's initial value is the value a reader gives a field whose key is missing (where a
// field has such a value), so a default-constructed record is the "all absent" record.
// Records own their texts and lists, hold no references and have no behaviour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane::store {

// A new "save", the kind of a goal read without `goal_type`.
inline std::string default_goal_type() { return "save"; }

struct Tx {
  int64_t id = 0;
  std::string date;
  std::string desc;
  std::string category;
  double amount = 0;
  std::string type;
  int64_t account_id = 0;
  int64_t goal_id = 0;
  bool operator==(const Tx&) const = default;
};

struct Goal {
  int64_t id = 0;
  std::string name;
  double target = 0;
  double current = 0;
  std::string deadline;
  std::optional<std::string> category;
  std::optional<std::string> skip_months;
  std::string goal_type = default_goal_type();
  std::optional<std::string> milestones;
  bool operator==(const Goal&) const = default;
};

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

struct Recurring {
  int64_t id = 0;
  std::string desc_pattern;
  std::string category;
  double avg_amount = 0;
  std::string type;
  int32_t interval_days = 0;
  std::string last_seen;
  std::string next_expected;
  double confidence = 0;
  bool active = false;
  int64_t account_id = 0;
  std::optional<std::string> paused_until;
  bool operator==(const Recurring&) const = default;
};

struct Note {
  int64_t id = 0;
  std::string kind;
  std::string title;
  std::string body;
  bool done = false;
  std::optional<std::string> due_date;
  std::optional<std::string> due_time;
  std::optional<int64_t> link_tx_id;
  std::optional<std::string> link_category;
  std::string created_at;
  std::string updated_at;
  int32_t remind_minutes = 0;
  bool remind_dismissed = false;
  bool operator==(const Note&) const = default;
};

// The content of a snapshot, kept as compact JSON in `snapshots.payload`.
struct SnapPayload {
  std::vector<Tx> tx;
  std::vector<Goal> goals;
  bool operator==(const SnapPayload&) const = default;
};

// A snapshot row with its payload unfolded, as the front end receives it.
struct Snapshot {
  int64_t id = 0;
  std::string timestamp;
  std::string label;
  std::vector<Tx> tx;
  std::vector<Goal> goals;
  bool operator==(const Snapshot&) const = default;
};

struct ChatEntry {
  int64_t id = 0;
  std::string timestamp;
  std::string question;
  std::string answer;
  bool operator==(const ChatEntry&) const = default;
};

// `config` is JSON text of the front end's making; it is written as one string, never unfolded.
struct Scenario {
  int64_t id = 0;
  std::string name;
  std::string config;
  std::string created_at;
  bool operator==(const Scenario&) const = default;
};

struct CategoryStat {
  std::string name;
  int64_t count = 0;
  double total_in = 0;
  double total_out = 0;
  std::string color;
  bool operator==(const CategoryStat&) const = default;
};

struct ParsedRow {
  std::string date;
  std::string desc;
  double amount = 0;
  std::string type;
  std::string raw;
  bool operator==(const ParsedRow&) const = default;
};

struct ProfileMeta {
  uint32_t id = 0;
  std::string name;
  std::string color;
  std::optional<std::string> image;
  bool is_owner = false;
  std::string created_at;
  bool operator==(const ProfileMeta&) const = default;
};

// The whole of profiles.json.
struct ProfilesFile {
  std::vector<ProfileMeta> profiles;
  bool operator==(const ProfilesFile&) const = default;
};

}  // namespace morvane::store

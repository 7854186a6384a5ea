/*
 * Writes records as JSON text by appending to a caller's string. Each serialize_* function opens
 * an ObjectWriter on that string and writes the record's members as keys in a fixed order. The
 * writer inserts the separators and closes the object when it goes out of scope, so the text is
 * complete only after the writer is destroyed. Profile entries use one key list for both a compact
 * and an indented form, and the profile list builds its indented array by hand around the indented
 * entries.
 */
#include "store/record_json.h"

#include <optional>
#include <string_view>

#include "json/writer.h"

namespace morvane::store {
namespace {

// Writes one object's entries with their separators. Compact: {"k":v,"k":v}. Pretty (depth > 0
// means pretty, the object standing at `depth - 1` levels): every entry on its own line.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out, int pretty_depth = 0) : out_(out), depth_(pretty_depth) { out_ += '{'; }
  // In the pretty form the closing brace goes on its own line, one level further out, while an
  // object with no entries stays "{}".
  ~ObjectWriter() {
    if (depth_ > 0 && !first_) {
      out_ += '\n';
      indent(depth_ - 1);
    }
    out_ += '}';
  }
  // A copy would append a second closing brace when it is destroyed.
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  void str(std::string_view key, std::string_view value) { json::write_string(this->key(key), value); }
  void i64(std::string_view key, int64_t value) { json::write_int(this->key(key), value); }
  void u32(std::string_view key, uint32_t value) { json::write_uint(this->key(key), value); }
  void f64(std::string_view key, double value) { json::write_double(this->key(key), value); }
  void boolean(std::string_view key, bool value) { json::write_bool(this->key(key), value); }
  // An empty optional is written as null, so the key is present either way.
  void opt_str(std::string_view key, const std::optional<std::string>& value) {
    std::string& out = this->key(key);
    value ? json::write_string(out, *value) : json::write_null(out);
  }
  void opt_i64(std::string_view key, const std::optional<int64_t>& value) {
    std::string& out = this->key(key);
    value ? json::write_int(out, *value) : json::write_null(out);
  }
  template <class R>
  void list(std::string_view key, const std::vector<R>& value) {
    serialize_list(this->key(key), value);
  }

  // Starts an entry and returns the text to write its value into.
  std::string& key(std::string_view key) {
    // Compact form with two entries gives {"a":1,"b":2}. Pretty form at depth 1 starts each entry
    // with a newline and two spaces and uses ": ", and the destructor later adds a newline and
    // "}".
    if (depth_ > 0) {
      out_ += first_ ? "\n" : ",\n";
      indent(depth_);
    } else if (!first_) {
      out_ += ',';
    }
    first_ = false;
    json::write_string(out_, key);
    out_ += depth_ > 0 ? ": " : ":";
    return out_;
  }

 private:
  // Two spaces per level.
  void indent(int level) { out_.append(static_cast<size_t>(level) * 2, ' '); }

  std::string& out_;
  // 0 means compact; any positive value is the indent level of this object's keys.
  int depth_;
  // Decides whether a comma precedes the next key and whether the closing brace gets its own line.
  bool first_ = true;
};

// One definition of the profile's keys for both the compact and the pretty form.
void write_profile_meta(ObjectWriter& w, const ProfileMeta& meta) {
  w.u32("id", meta.id);
  w.str("name", meta.name);
  w.str("color", meta.color);
  w.opt_str("image", meta.image);
  w.boolean("is_owner", meta.is_owner);
  w.str("created_at", meta.created_at);
}

}  // namespace

void serialize_tx(std::string& out, const Tx& tx) {
  ObjectWriter w(out);
  w.i64("id", tx.id);
  w.str("date", tx.date);
  w.str("desc", tx.desc);
  w.str("category", tx.category);
  w.f64("amount", tx.amount);
  w.str("type", tx.type);
  w.i64("account_id", tx.account_id);
  w.i64("goal_id", tx.goal_id);
}

void serialize_goal(std::string& out, const Goal& goal) {
  ObjectWriter w(out);
  w.i64("id", goal.id);
  w.str("name", goal.name);
  w.f64("target", goal.target);
  w.f64("current", goal.current);
  w.str("deadline", goal.deadline);
  w.opt_str("category", goal.category);
  w.opt_str("skip_months", goal.skip_months);
  w.str("goal_type", goal.goal_type);
  w.opt_str("milestones", goal.milestones);
}

void serialize_account(std::string& out, const Account& account) {
  ObjectWriter w(out);
  w.i64("id", account.id);
  w.str("name", account.name);
  w.str("bank", account.bank);
  w.str("account_type", account.account_type);
  w.str("iban", account.iban);
  w.str("color", account.color);
  w.boolean("is_default", account.is_default);
  w.str("created_at", account.created_at);
}

void serialize_recurring(std::string& out, const Recurring& r) {
  ObjectWriter w(out);
  w.i64("id", r.id);
  w.str("desc_pattern", r.desc_pattern);
  w.str("category", r.category);
  w.f64("avg_amount", r.avg_amount);
  w.str("type", r.type);
  w.i64("interval_days", r.interval_days);
  w.str("last_seen", r.last_seen);
  w.str("next_expected", r.next_expected);
  w.f64("confidence", r.confidence);
  w.boolean("active", r.active);
  w.i64("account_id", r.account_id);
  w.opt_str("paused_until", r.paused_until);
}

void serialize_note(std::string& out, const Note& note) {
  ObjectWriter w(out);
  w.i64("id", note.id);
  w.str("kind", note.kind);
  w.str("title", note.title);
  w.str("body", note.body);
  w.boolean("done", note.done);
  w.opt_str("due_date", note.due_date);
  w.opt_str("due_time", note.due_time);
  w.opt_i64("link_tx_id", note.link_tx_id);
  w.opt_str("link_category", note.link_category);
  w.str("created_at", note.created_at);
  w.str("updated_at", note.updated_at);
  w.i64("remind_minutes", note.remind_minutes);
  w.boolean("remind_dismissed", note.remind_dismissed);
}

void serialize_snap_payload(std::string& out, const SnapPayload& payload) {
  ObjectWriter w(out);
  w.list("tx", payload.tx);
  w.list("goals", payload.goals);
}

void serialize_snapshot(std::string& out, const Snapshot& snapshot) {
  ObjectWriter w(out);
  w.i64("id", snapshot.id);
  w.str("timestamp", snapshot.timestamp);
  w.str("label", snapshot.label);
  w.list("tx", snapshot.tx);
  w.list("goals", snapshot.goals);
}

void serialize_chat_entry(std::string& out, const ChatEntry& entry) {
  ObjectWriter w(out);
  w.i64("id", entry.id);
  w.str("timestamp", entry.timestamp);
  w.str("question", entry.question);
  w.str("answer", entry.answer);
}

void serialize_scenario(std::string& out, const Scenario& scenario) {
  ObjectWriter w(out);
  w.i64("id", scenario.id);
  w.str("name", scenario.name);
  w.str("config", scenario.config);
  w.str("created_at", scenario.created_at);
}

void serialize_category_stat(std::string& out, const CategoryStat& stat) {
  ObjectWriter w(out);
  w.str("name", stat.name);
  w.i64("count", stat.count);
  w.f64("total_in", stat.total_in);
  w.f64("total_out", stat.total_out);
  w.str("color", stat.color);
}

void serialize_parsed_row(std::string& out, const ParsedRow& row) {
  ObjectWriter w(out);
  w.str("date", row.date);
  w.str("desc", row.desc);
  w.f64("amount", row.amount);
  w.str("type", row.type);
  w.str("raw", row.raw);
}

void serialize_profile_meta(std::string& out, const ProfileMeta& meta) {
  ObjectWriter w(out);
  write_profile_meta(w, meta);
}

Result<std::string> snap_payload_json(const SnapPayload& payload) { return record_json_text(payload); }

void serialize_profile_meta_pretty(std::string& out, const ProfileMeta& meta) {
  // Depth 3 because an entry stands inside the "profiles" array of the file object. Its keys get
  // six spaces and its closing brace four, matching the four spaces that
  // serialize_profiles_file_pretty writes before the opening brace.
  ObjectWriter w(out, /*pretty_depth=*/3);
  write_profile_meta(w, meta);
}

// With one profile, the output lines are: "{", two spaces then "profiles": [, four spaces then
// "{", the keys at six spaces, "}" at four, "]" at two, and the final "}".
std::string serialize_profiles_file_pretty(const ProfilesFile& file) {
  std::string out;
  {
    ObjectWriter w(out, /*pretty_depth=*/1);
    std::string& list = w.key("profiles");
    list += '[';
    bool first = true;
    for (const ProfileMeta& meta : file.profiles) {
      // Each entry starts on a new line at four spaces, with a comma ending the entry before it.
      list += first ? "\n    " : ",\n    ";
      first = false;
      serialize_profile_meta_pretty(list, meta);
    }
    // A non-empty array closes on its own line at two spaces. An empty list stays "[]", so the
    // file object is then { "profiles": [] } spread over three lines.
    if (!first) list += "\n  ";
    list += ']';
  }
  return out;
}

}  // namespace morvane::store

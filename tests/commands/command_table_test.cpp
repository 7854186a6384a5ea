// Every command's interface as the front end sees it: which state it looks up, which keys it reads
// in which order and as which type, and the exact text of its replies. The rows below are the
// interface's own table; a wrapper that reads a key under another name, in another order or as
// another type, or that looks up a state it should not, fails its row.
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_update/update_state.h"
#include "commands/args.h"
#include "commands/command.h"
#include "commands/fake_app.h"
#include "store/db_state.h"
#include "support/temp_dir.h"

namespace morvane::commands {
namespace {

using testing_app::call_command;
using testing_app::call_command_raw;
using testing_app::FakeApp;

// The managed states a command looks up: DbState, UpdateState, both (DbState first), or none.
enum class State { kDb, kUpdate, kDbAndUpdate, kNone };
// The type a command reads a key as; the kOpt kinds read an absent or null member as none, and
// kCount is read as u64.
enum class Type {
  kString,
  kOptString,
  kU32,
  kCount,
  kOptCount,
  kBytes,
  kI64,
  kOptI64,
  kF64,
  kOptF64,
  kBool,
  kList,  // kList: any JSON array (of values, rows, records ...)
  kTx,
  kAccount,
  kGoal,
  kNote,
  kRecurring,
};

struct Key {
  const char* name;
  Type type;
};

// keys lists the members in the order the command reads them, and ReadsEachKeyInOrderAsItsType
// depends on that order.
struct CommandRow {
  const char* name;
  State state;
  std::vector<Key> keys;
};

// Makes gtest print a row as its command name instead of its raw bytes.
void PrintTo(const CommandRow& row, std::ostream* out) { *out << row.name; }

// The kinds for which absence and null are not errors, so the order test checks them by moving on
// to the next key instead of expecting a rejection.
bool optional(Type type) {
  return type == Type::kOptString || type == Type::kOptCount || type == Type::kOptI64 || type == Type::kOptF64;
}

// A value every reader of the type accepts.
nlohmann::json good_value(Type type) {
  switch (type) {
    case Type::kString:
    case Type::kOptString:
      return "x";
    case Type::kU32:
    case Type::kCount:
    case Type::kOptCount:
    case Type::kI64:
    case Type::kOptI64:
    case Type::kF64:
    case Type::kOptF64:
      // 1 is a JSON integer, which the u32, u64, i64 and f64 readers all take; 1.0 would be
      // refused by the integer readers.
      return 1;
    case Type::kBool:
      return true;
    case Type::kBytes:
      // [1] keeps its single element inside the u8 range 0..255.
      return nlohmann::json::array({1});
    case Type::kList:
      // An empty array passes for any kList key, whatever its elements would be.
      return nlohmann::json::array();
    case Type::kTx:
      // Only the fields the reader requires are given; the rest take their defaults, as args_test
      // shows for a Tx.
      return {{"date", "d"}, {"desc", "x"}, {"category", "c"}, {"amount", 1}, {"type", "out"}};
    case Type::kAccount:
      return {{"name", "x"}};
    case Type::kGoal:
      return {{"name", "x"}, {"target", 1}, {"current", 0}, {"deadline", "d"}};
    case Type::kNote:
      return {{"kind", "note"}, {"title", "t"}, {"body", ""}, {"done", false}, {"created_at", ""}, {"updated_at", ""}};
    case Type::kRecurring:
      return {{"desc_pattern", "x"}, {"category", "c"},     {"avg_amount", 1},   {"type", "out"}, {"interval_days", 7},
              {"last_seen", ""},     {"next_expected", ""}, {"confidence", 0.5}, {"active", true}};
  }
  // Reached only for a value outside the enumerators, since every case above returns.
  return nullptr;
}

// {wanted} of the type's invalid-type detail.
const char* wanted(Type type) {
  switch (type) {
    case Type::kString:
    case Type::kOptString:
      return "a string";
    case Type::kU32:
      return "u32";
    case Type::kCount:
    case Type::kOptCount:
      return "u64";
    case Type::kI64:
    case Type::kOptI64:
      return "i64";
    case Type::kF64:
    case Type::kOptF64:
      return "f64";
    case Type::kBool:
      return "a boolean";
    case Type::kBytes:
    case Type::kList:
      return "a sequence";
    case Type::kTx:
      return "struct Tx";
    case Type::kAccount:
      return "struct Account";
    case Type::kGoal:
      return "struct Goal";
    case Type::kNote:
      return "struct Note";
    case Type::kRecurring:
      return "struct Recurring";
  }
  return "";
}

// The detail for a map under the key: a record reads a map, and misses its first required field.
std::string map_detail(Type type) {
  switch (type) {
    case Type::kTx:
      // A record reader accepts the map and then fails on the first field it requires, and that
      // field's name identifies the record in the detail.
      return "missing field `date`";
    case Type::kAccount:
    case Type::kGoal:
      return "missing field `name`";
    case Type::kNote:
      return "missing field `kind`";
    case Type::kRecurring:
      return "missing field `desc_pattern`";
    default:
      // Non-record kinds refuse a map outright; for example kI64 gives "invalid type: map,
      // expected i64", and kBytes or kList give "... expected a sequence".
      return std::string("invalid type: map, expected ") + wanted(type);
  }
}

// One row per served command: the state it looks up and its keys in read order. A row with no keys
// is checked only for its state lookup and, through the table test, for being served.
const CommandRow kCommands[] = {
    {"accounts_add", State::kDb, {{"account", Type::kAccount}}},
    {"accounts_delete", State::kDb, {{"id", Type::kI64}, {"moveToId", Type::kI64}}},
    {"accounts_list", State::kDb, {}},
    {"accounts_update", State::kDb, {{"account", Type::kAccount}}},
    {"add_goal", State::kDb, {{"goal", Type::kGoal}}},
    {"add_tx", State::kDb, {{"tx", Type::kTx}}},
    {"ai_analyze", State::kNone, {{"question", Type::kString}, {"context", Type::kString}, {"lang", Type::kOptString}}},
    {"ai_status", State::kNone, {}},
    {"api_check_update", State::kNone, {}},
    {"api_device_id", State::kNone, {}},
    {"api_send_feedback",
     State::kNone,
     {{"email", Type::kString},
      {"subject", Type::kString},
      {"message", Type::kString},
      {"category", Type::kOptString},
      {"screenshot", Type::kOptString}}},
    {"app_platform", State::kNone, {}},
    {"app_quit", State::kNone, {}},
    {"backup_cleanup", State::kDb, {{"keep", Type::kCount}}},
    {"backup_create", State::kDb, {{"label", Type::kOptString}}},
    {"backup_delete", State::kDb, {{"filename", Type::kString}}},
    {"backup_dir_path", State::kDb, {}},
    {"backup_list", State::kDb, {}},
    {"backup_open_folder", State::kDb, {}},
    {"backup_restore", State::kDb, {{"filename", Type::kString}, {"password", Type::kString}}},
    {"bulk_insert_tx", State::kDb, {{"list", Type::kList}}},
    {"categories_add", State::kDb, {{"name", Type::kString}}},
    {"categories_delete", State::kDb, {{"name", Type::kString}, {"fallback", Type::kString}}},
    {"categories_get_budgets", State::kDb, {}},
    {"categories_list", State::kDb, {}},
    {"categories_merge", State::kDb, {{"source", Type::kString}, {"target", Type::kString}}},
    {"categories_rename", State::kDb, {{"oldName", Type::kString}, {"newName", Type::kString}}},
    {"categories_set_budget", State::kDb, {{"name", Type::kString}, {"budget", Type::kOptF64}}},
    {"categories_set_color", State::kDb, {{"name", Type::kString}, {"color", Type::kString}}},
    {"chat_clear", State::kDb, {}},
    {"chat_get_all", State::kDb, {}},
    {"chat_save", State::kDb, {{"question", Type::kString}, {"answer", Type::kString}}},
    {"check_duplicates", State::kDb, {{"items", Type::kList}, {"accountId", Type::kOptI64}}},
    {"create_snapshot", State::kDb, {{"label", Type::kOptString}}},
    {"db_change_password", State::kDb, {{"oldPassword", Type::kString}, {"newPassword", Type::kString}}},
    {"db_lock", State::kDb, {}},
    {"db_migrate", State::kDb, {{"password", Type::kString}}},
    {"db_recover", State::kDb, {{"recoveryKey", Type::kString}, {"newPassword", Type::kString}}},
    {"db_regenerate_recovery", State::kDb, {{"password", Type::kString}}},
    {"db_reset", State::kDb, {}},
    {"db_setup", State::kDb, {{"password", Type::kString}}},
    {"db_status", State::kDb, {}},
    {"db_unlock", State::kDb, {{"password", Type::kString}}},
    {"delete_goal", State::kDb, {{"id", Type::kI64}}},
    {"delete_tx", State::kDb, {{"id", Type::kI64}}},
    {"export_csv", State::kDb, {{"path", Type::kString}}},
    {"export_json", State::kDb, {{"path", Type::kString}}},
    {"export_xlsx",
     State::kNone,
     {{"path", Type::kString},
      {"sheet", Type::kString},
      {"headers", Type::kList},
      {"rows", Type::kList},
      {"widths", Type::kList}}},
    {"get_all_goals", State::kDb, {}},
    {"get_all_snapshots", State::kDb, {}},
    {"get_all_tx", State::kDb, {}},
    {"get_setting", State::kDb, {{"key", Type::kString}}},
    {"import_rules_delete", State::kDb, {{"id", Type::kI64}}},
    {"import_rules_get", State::kDb, {}},
    {"import_rules_upsert",
     State::kDb,
     {{"matchType", Type::kString},
      {"matchValue", Type::kString},
      {"category", Type::kOptString},
      {"descOverride", Type::kOptString}}},
    {"log_clear", State::kDb, {}},
    {"log_frontend", State::kDb, {{"level", Type::kString}, {"source", Type::kString}, {"message", Type::kString}}},
    {"log_get", State::kDb, {{"lines", Type::kOptCount}}},
    {"monthly_budget_delete", State::kDb, {{"month", Type::kString}}},
    {"monthly_budget_get", State::kDb, {{"month", Type::kString}}},
    {"monthly_budget_list", State::kDb, {}},
    {"monthly_budget_set",
     State::kDb,
     {{"month", Type::kString}, {"limitAmount", Type::kF64}, {"notes", Type::kOptString}}},
    {"notes_add", State::kDb, {{"note", Type::kNote}}},
    {"notes_delete", State::kDb, {{"id", Type::kI64}}},
    {"notes_dismiss_reminder", State::kDb, {{"id", Type::kI64}}},
    {"notes_list", State::kDb, {{"kind", Type::kOptString}}},
    {"notes_toggle_done", State::kDb, {{"id", Type::kI64}, {"done", Type::kBool}}},
    {"notes_update", State::kDb, {{"note", Type::kNote}}},
    {"ollama_pull_model", State::kNone, {}},
    {"ollama_start", State::kNone, {}},
    {"open_external_url", State::kNone, {{"url", Type::kString}}},
    {"pdf_parse", State::kNone, {{"path", Type::kString}}},
    {"pdf_parse_layout", State::kNone, {{"pages", Type::kList}}},
    {"pdf_parse_llm", State::kNone, {{"text", Type::kString}}},
    {"pdf_parse_text", State::kNone, {{"text", Type::kString}}},
    {"profile_switch", State::kDb, {{"profileId", Type::kU32}}},
    {"profiles_create", State::kDb, {{"name", Type::kString}, {"password", Type::kString}, {"color", Type::kString}}},
    {"profiles_delete", State::kDb, {{"profileId", Type::kU32}, {"password", Type::kString}}},
    {"profiles_list", State::kDb, {}},
    {"profiles_update",
     State::kDb,
     {{"profileId", Type::kU32}, {"name", Type::kOptString}, {"color", Type::kOptString}, {"image", Type::kOptString}}},
    {"read_binary_file", State::kNone, {{"path", Type::kString}}},
    {"recovery_take_pending", State::kDb, {}},
    {"recurrings_add", State::kDb, {{"recurring", Type::kRecurring}}},
    {"recurrings_delete", State::kDb, {{"id", Type::kI64}}},
    {"recurrings_detect", State::kDb, {}},
    {"recurrings_get_all", State::kDb, {}},
    {"recurrings_save", State::kDb, {{"list", Type::kList}}},
    {"recurrings_toggle", State::kDb, {{"id", Type::kI64}, {"active", Type::kBool}}},
    {"recurrings_update", State::kDb, {{"id", Type::kI64}, {"recurring", Type::kRecurring}}},
    {"restore_snapshot", State::kDb, {{"id", Type::kI64}}},
    {"scenarios_delete", State::kDb, {{"id", Type::kI64}}},
    {"scenarios_list", State::kDb, {}},
    {"scenarios_save", State::kDb, {{"name", Type::kString}, {"config", Type::kString}}},
    {"scenarios_update", State::kDb, {{"id", Type::kI64}, {"name", Type::kString}, {"config", Type::kString}}},
    {"set_setting", State::kDb, {{"key", Type::kString}, {"value", Type::kString}}},
    {"tx_set_goal", State::kDb, {{"txId", Type::kI64}, {"goalId", Type::kI64}}},
    {"update_check", State::kUpdate, {{"lang", Type::kOptString}}},
    {"update_download", State::kUpdate, {}},
    {"update_goal", State::kDb, {{"goal", Type::kGoal}}},
    {"update_install", State::kDbAndUpdate, {}},
    {"update_tx", State::kDb, {{"tx", Type::kTx}}},
    {"write_base64_file", State::kNone, {{"path", Type::kString}, {"base64Data", Type::kString}}},
    {"write_binary_file", State::kNone, {{"path", Type::kString}, {"data", Type::kBytes}}},
};

TEST(CommandTable, ServesExactlyTheCommandsOfTheInterfaceTable) {
  std::set<std::string> served;
  // Both directions are compared, so a served command without a row and a row without a command
  // are each reported by name.
  for (const CommandEntry& entry : command_table()) served.emplace(entry.name);
  std::set<std::string> listed;
  for (const CommandRow& row : kCommands) listed.emplace(row.name);
  for (const std::string& name : served) EXPECT_TRUE(listed.count(name)) << name << " is served but has no row here";
  for (const std::string& name : listed) EXPECT_TRUE(served.count(name)) << name << " has a row but is not served";
}

// Each instantiation is one row of kCommands, named after its command.
class CommandInterface : public ::testing::TestWithParam<CommandRow> {
 protected:
  void SetUp() override {
    // With both states managed, every call gets past the state lookup and can fail only on its
    // arguments.
    app_.state().manage(std::make_unique<store::DbState>(dir_ / "finanz.sqlite"));
    app_.state().manage(std::make_unique<app_update::UpdateState>());
  }

  // Good values for the keys before `index`, `at` (when given) under the key at `index`, and a
  // map under every later key. A map is no value of any argument type here, so the first key that
  // is read and fails names itself: a wrapper reading the keys out of order names another.
  nlohmann::json payload(size_t index, std::optional<nlohmann::json> at) const {
    const std::vector<Key>& keys = GetParam().keys;
    nlohmann::json out = nlohmann::json::object();
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i < index) out[keys[i].name] = good_value(keys[i].type);
      // When at is empty, the key at index is left out, which is how the absent case is built.
      if (i == index && at) out[keys[i].name] = *at;
      // An empty object: the map that every reader in this table refuses.
      if (i > index) out[keys[i].name] = nlohmann::json::object();
    }
    return out;
  }
  // Task commands read their arguments in the task, so it runs before the answer is read.
  std::string error_of(const nlohmann::json& payload) {
    auto call = call_command(app_, GetParam().name, payload.dump());
    app_.run_tasks();
    return call.error();
  }
  // Builds the same "invalid args" text the readers produce, so rows compare whole messages.
  std::string rejection(const Key& key, const std::string& detail) const {
    return invalid_args_text(GetParam().name, key.name, detail);
  }

  // dir_ precedes app_, so app_ is destroyed before the folder is removed.
  testing_support::TempDir dir_;
  FakeApp app_;
};

TEST_P(CommandInterface, LooksUpTheDatabaseStateOnlyWhenItNeedsIt) {
  const CommandRow& row = GetParam();
  FakeApp bare;
  // bare manages no state at all; handled only says that the dispatcher knew the name.
  auto call = call_command(bare, row.name, "{}");
  EXPECT_TRUE(call.handled);
  // A command that runs as a task leaves it queued on bare; a command that does not has already
  // answered.
  if (!bare.tasks.empty()) {
    EXPECT_TRUE(call.sink->answers.empty()) << "a task answers when it ends";
    // A task that needs no state would reach its peer (the language-model server, the maker's
    // service); its bodies are tested against loopback fakes instead.
    if (row.state == State::kNone) return;
    // Running the task is what makes it look up its state and answer.
    bare.run_tasks();
  }
  const std::string not_managed = state_not_managed_text("DbState", row.name);
  // kDbAndUpdate expects the DbState error because DbState is looked up first; for kNone the
  // single answer only has to differ from that error, since its content depends on the command.
  if (row.state == State::kDb || row.state == State::kDbAndUpdate) {
    EXPECT_EQ(call.error(), not_managed);
  } else if (row.state == State::kUpdate) {
    EXPECT_EQ(call.error(), state_not_managed_text("UpdateState", row.name));
  } else {
    ASSERT_EQ(call.sink->answers.size(), 1u);
    EXPECT_NE(call.error(), not_managed);
  }
}

TEST_P(CommandInterface, ReadsEachKeyInOrderAsItsType) {
  const CommandRow& row = GetParam();
  // What a map under the key gives: the record's first missing field, or "invalid type: map".
  auto refused = [&](const Key& key) { return rejection(key, map_detail(key.type)); };
  for (size_t i = 0; i < row.keys.size(); ++i) {
    const Key& key = row.keys[i];
    SCOPED_TRACE(key.name);
    // Example: for set_setting at i = 0 the payload is {"key":{},"value":{}}; both keys hold maps,
    // so a wrapper reading value first would name value and fail here.
    EXPECT_EQ(error_of(payload(i, nlohmann::json::object())), refused(key));
    // Required keys must be refused both when absent and when null; an optional key is checked
    // only when a later key exists, because with nothing after it both reads succeed and the
    // command body would run.
    if (!optional(key.type)) {
      EXPECT_EQ(error_of(payload(i, std::nullopt)),
                rejection(key, std::string("command ") + row.name + " missing required key " + key.name));
      EXPECT_EQ(error_of(payload(i, nullptr)),
                rejection(key, std::string("invalid type: null, expected ") + wanted(key.type)));
    } else if (i + 1 < row.keys.size()) {
      // Absent and null read as none, and reading goes on with the next key.
      EXPECT_EQ(error_of(payload(i, std::nullopt)), refused(row.keys[i + 1]));
      EXPECT_EQ(error_of(payload(i, nullptr)), refused(row.keys[i + 1]));
    }
  }
  // Commands without keys read nothing, so they cannot refuse a bytes payload.
  if (row.keys.empty()) return;
  framework::Payload bytes;
  bytes.is_raw_bytes = true;
  // These are the bytes of "{}", but with is_raw_bytes set they are not parsed, so the first key
  // read must fail on the bytes payload whatever its type.
  bytes.bytes = {'{', '}'};
  const Key& first = row.keys.front();
  auto raw = call_command_raw(app_, row.name, std::move(bytes));
  // Task commands read their keys inside the task, so the task has to run before the error exists.
  app_.run_tasks();
  EXPECT_EQ(raw.error(), rejection(first, std::string("command ") + row.name + " expected a value for key " +
                                              first.name + " but the IPC call used a bytes payload"));
}

INSTANTIATE_TEST_SUITE_P(All, CommandInterface, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// Reply texts on a fresh data folder: no database file, nothing unlocked.
struct ReplyRow {
  const char* name;
  const char* command;
  const char* args;
  bool ok;
  const char* text;  // the JSON reply, or the error text; "{dir}" stands for the data folder
};
void PrintTo(const ReplyRow& row, std::ostream* out) { *out << row.name; }

// Without an unlocked database, the setting and chat commands answer store::kLockedText and
// backup_create answers no_db, while commands that need no database answer normally; app_platform
// reads no keys, so its extra member is ignored.
const ReplyRow kReplies[] = {
    {"status_before_setup", "db_status", "{}", true, R"("needs_setup")"},
    {"lock_is_true_when_locked", "db_lock", "{}", true, "true"},
    {"reset_without_file_is_true", "db_reset", "{}", true, "true"},
    {"log_clear_is_null", "log_clear", "{}", true, "null"},
    {"log_frontend_is_null", "log_frontend", R"({"level":"INFO","source":"ui","message":"m"})", true, "null"},
    {"log_without_file_is_empty_text", "log_get", "{}", true, R"("")"},
    {"log_zero_lines_is_empty_text", "log_get", R"({"lines":0})", true, R"("")"},
    {"backup_list_is_an_array", "backup_list", "{}", true, "[]"},
    {"backup_cleanup_is_a_count", "backup_cleanup", R"({"keep":0})", true, "0"},
    {"backup_dir_path_is_a_text", "backup_dir_path", "{}", true, R"("{dir}/backups")"},
    {"backup_create_without_database", "backup_create", R"({"label":null})", false, "no_db"},
    {"nothing_pending_is_null", "recovery_take_pending", "{}", true, "null"},
    {"profiles_before_setup_is_empty", "profiles_list", "{}", true, "[]"},
    {"setting_needs_the_connection", "get_setting", R"({"key":"theme"})", false, store::kLockedText},
    {"storing_a_setting_needs_it_too", "set_setting", R"({"key":"theme","value":"dunkel"})", false, store::kLockedText},
    {"platform", "app_platform", R"({"any":"payload"})", true, R"("linux")"},
    {"chat_list_needs_the_connection", "chat_get_all", "{}", false, store::kLockedText},
    {"chat_save_needs_it", "chat_save", R"({"question":"q","answer":"a"})", false, store::kLockedText},
    {"chat_clear_needs_it", "chat_clear", "{}", false, store::kLockedText},
    {"pdf_text_needs_no_database", "pdf_parse_text", R"({"text":""})", true,
     R"({"items":[],"saldo":"unknown","skipped":{"pending":0,"zero":0},"accounts":[],"account_key":""})"},
    {"pdf_of_a_missing_file", "pdf_parse", R"({"path":"/kein/ordner/nichts.pdf"})", false, "REGEX_FAILED|"},
    {"layout_without_pages", "pdf_parse_layout", R"({"pages":[]})", true,
     R"({"items":[],"saldo":"unknown","skipped":{"pending":0,"zero":0},"accounts":[],"account_key":""})"},
};
class FreshFolderReply : public ::testing::TestWithParam<ReplyRow> {};

TEST_P(FreshFolderReply, HasItsExactText) {
  const ReplyRow& row = GetParam();
  testing_support::TempDir dir;
  FakeApp app;
  // Each row gets its own temporary folder, so no row sees files that another row created.
  app.state().manage(std::make_unique<store::DbState>(dir / "finanz.sqlite"));
  std::string expected = row.text;
  // 5 is the length of "{dir}"; only its first occurrence is replaced, with the folder holding the
  // database file, so backup_dir_path is expected as that folder plus "/backups".
  if (auto at = expected.find("{dir}"); at != std::string::npos) expected.replace(at, 5, dir.path().string());
  auto call = call_command(app, row.command, row.args);
  if (row.ok) {
    EXPECT_EQ(call.ok(), expected);
  } else {
    EXPECT_EQ(call.error(), expected);
  }
}
INSTANTIATE_TEST_SUITE_P(All, FreshFolderReply, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::commands

/*
 * Pins down read_arg: for a command name, a key and a payload it yields the typed value, or a
 * rejection whose text names the key and the command. Table cases pass each payload twice, once as
 * parsed JSON and once as text, and require both to agree. The ArgumentOrder tests go through the
 * dispatcher with call_command on a FakeApp. They check that keys are read in order and that the
 * first failure stops the command before its body. They also check that a missing state is
 * reported before any argument.
 */
#include "commands/args.h"

#include <gtest/gtest.h>

#include "commands/fake_app.h"
#include "commands/reply.h"
#include "finance/records.h"
#include "store/backups.h"
#include "store/db_state.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace morvane::commands {
namespace {

using testing_app::call_command;
using testing_app::FakeApp;

template <class T>
std::string outcome_of(const char* command, const char* key, framework::Payload payload) {
  // The invocation gets nullptr for its last two arguments and is handed straight to read_arg,
  // without the dispatcher.
  framework::Invocation invocation(command, std::move(payload), nullptr, nullptr);
  Result<T> read = read_arg<T>(invocation, key);
  // A successful read is rendered with json_text, the reply text a command would send, so a double
  // read from the integer 300 shows as "300.0".
  return read.ok() ? json::json_text(read.value()) : "error: " + read.error().text;
}

// What reading `key` as T from `payload` gives: the value's reply text, or "error: " + the text.
// The same from the parsed payload as from its text, as the console hands it over.
template <class T>
std::string outcome(const char* command, const char* key, const char* payload) {
  framework::Payload parsed;
  parsed.set_json(nlohmann::json::parse(payload));
  framework::Payload text;
  text.set_text(payload);
  std::string from_value = outcome_of<T>(command, key, std::move(parsed));
  std::string from_text = outcome_of<T>(command, key, std::move(text));
  // When the two paths differ, the result names both; such text never equals an expected row, and
  // the failure message shows the mismatch.
  return from_value == from_text ? from_value : "the value gives " + from_value + ", the text " + from_text;
}

using Outcome = std::string (*)(const char*, const char*, const char*);

struct ArgCase {
  const char* name;
  // The chosen instantiation of outcome fixes the type T the key is read as.
  Outcome read;
  const char* command;
  const char* key;
  const char* payload;
  // Either the value's reply text or "error: invalid args `key` for command `name`: " followed by
  // the reader's detail.
  const char* expected;
};

using Bytes = std::vector<uint8_t>;
using Rows = std::vector<std::vector<nlohmann::json>>;

// Integer readers take only JSON integers: 5.0 and 5e0 are both refused and shown as `5.0`. An
// integer outside the type's range, such as 4294967296 for u32 or -1 for u8, is an invalid value
// rather than an invalid type. Doubles take integers, shown as 300.0. Optional types give null for
// an absent or null member; the others refuse null. A Tx given only its five required fields gets
// 0 for id, account_id and goal_id, and a list element may also be an array of the fields in
// order.
const ArgCase kArgCases[] = {
    {"missing_key", outcome<int64_t>, "delete_goal", "id", "{}",
     "error: invalid args `id` for command `delete_goal`: command delete_goal missing required key id"},
    {"key_in_other_case_is_missing", outcome<int64_t>, "delete_goal", "id", R"({"ID":3})",
     "error: invalid args `id` for command `delete_goal`: command delete_goal missing required key id"},
    {"payload_not_object_has_no_members", outcome<int64_t>, "delete_goal", "id", "[3]",
     "error: invalid args `id` for command `delete_goal`: command delete_goal missing required key id"},
    {"other_members_ignored", outcome<int64_t>, "delete_goal", "id", R"({"id":3,"force":true})", "3"},
    {"integer_from_string", outcome<int64_t>, "delete_goal", "id", R"({"id":"5"})",
     "error: invalid args `id` for command `delete_goal`: invalid type: string \"5\", expected i64"},
    {"integer_from_fraction", outcome<int64_t>, "delete_goal", "id", R"({"id":5.5})",
     "error: invalid args `id` for command `delete_goal`: invalid type: floating point `5.5`, expected i64"},
    {"integer_from_whole_float", outcome<int64_t>, "delete_tx", "id", R"({"id":5.0})",
     "error: invalid args `id` for command `delete_tx`: invalid type: floating point `5.0`, expected i64"},
    {"integer_from_exponent", outcome<int64_t>, "delete_tx", "id", R"({"id":5e0})",
     "error: invalid args `id` for command `delete_tx`: invalid type: floating point `5.0`, expected i64"},
    {"integer_null_refused", outcome<int64_t>, "delete_tx", "id", R"({"id":null})",
     "error: invalid args `id` for command `delete_tx`: invalid type: null, expected i64"},
    {"integer_lowest", outcome<int64_t>, "delete_tx", "id", R"({"id":-9223372036854775808})", "-9223372036854775808"},
    {"integer_above_range", outcome<int64_t>, "delete_tx", "id", R"({"id":9223372036854775808})",
     "error: invalid args `id` for command `delete_tx`: invalid value: integer `9223372036854775808`, expected i64"},
    {"u32_negative", outcome<uint32_t>, "profile_switch", "profileId", R"({"profileId":-1})",
     "error: invalid args `profileId` for command `profile_switch`: invalid value: integer `-1`, expected u32"},
    {"u32_above_range", outcome<uint32_t>, "profile_switch", "profileId", R"({"profileId":4294967296})",
     "error: invalid args `profileId` for command `profile_switch`: invalid value: integer `4294967296`, expected "
     "u32"},
    {"u32_in_range", outcome<uint32_t>, "profile_switch", "profileId", R"({"profileId":2})", "2"},
    {"optional_string_absent", outcome<std::optional<std::string>>, "backup_create", "label", "{}", "null"},
    {"optional_string_null", outcome<std::optional<std::string>>, "backup_create", "label", R"({"label":null})",
     "null"},
    {"optional_string_wrong_kind", outcome<std::optional<std::string>>, "backup_create", "label", R"({"label":7})",
     "error: invalid args `label` for command `backup_create`: invalid type: integer `7`, expected a string"},
    {"string_null_refused", outcome<std::string>, "set_setting", "value", R"({"value":null})",
     "error: invalid args `value` for command `set_setting`: invalid type: null, expected a string"},
    {"count_absent", outcome<std::optional<uint64_t>>, "log_get", "lines", "{}", "null"},
    {"count_negative", outcome<std::optional<uint64_t>>, "log_get", "lines", R"({"lines":-5})",
     "error: invalid args `lines` for command `log_get`: invalid value: integer `-5`, expected u64"},
    {"count_highest", outcome<uint64_t>, "backup_cleanup", "keep", R"({"keep":18446744073709551615})",
     "18446744073709551615"},
    {"number_from_integer", outcome<double>, "monthly_budget_set", "limitAmount", R"({"limitAmount":300})", "300.0"},
    {"number_from_string", outcome<double>, "monthly_budget_set", "limitAmount", R"({"limitAmount":"300"})",
     "error: invalid args `limitAmount` for command `monthly_budget_set`: invalid type: string \"300\", expected "
     "f64"},
    {"optional_number_null", outcome<std::optional<double>>, "categories_set_budget", "budget", R"({"budget":null})",
     "null"},
    {"optional_number_whole", outcome<std::optional<double>>, "categories_set_budget", "budget", R"({"budget":250})",
     "250.0"},
    {"boolean_from_one", outcome<bool>, "notes_toggle_done", "done", R"({"done":1})",
     "error: invalid args `done` for command `notes_toggle_done`: invalid type: integer `1`, expected a boolean"},
    {"boolean", outcome<bool>, "notes_toggle_done", "done", R"({"done":false})", "false"},
    {"bytes", outcome<Bytes>, "write_binary_file", "data", R"({"data":[0,255]})", "[0,255]"},
    {"byte_above_range", outcome<Bytes>, "write_binary_file", "data", R"({"data":[1,256]})",
     "error: invalid args `data` for command `write_binary_file`: invalid value: integer `256`, expected u8"},
    {"byte_negative", outcome<Bytes>, "write_binary_file", "data", R"({"data":[-1]})",
     "error: invalid args `data` for command `write_binary_file`: invalid value: integer `-1`, expected u8"},
    {"bytes_from_string", outcome<Bytes>, "write_binary_file", "data", R"({"data":"AAE="})",
     "error: invalid args `data` for command `write_binary_file`: invalid type: string \"AAE=\", expected a "
     "sequence"},
    {"strings_bad_element", outcome<std::vector<std::string>>, "export_xlsx", "headers", R"({"headers":["a",1]})",
     "error: invalid args `headers` for command `export_xlsx`: invalid type: integer `1`, expected a string"},
    {"numbers", outcome<std::vector<double>>, "export_xlsx", "widths", R"({"widths":[1,2.5]})", "[1.0,2.5]"},
    {"rows_unchanged", outcome<Rows>, "export_xlsx", "rows", R"({"rows":[[1,"x",null,{"b":1,"a":2}],[]]})",
     R"([[1,"x",null,{"a":2,"b":1}],[]])"},
    {"row_not_array", outcome<Rows>, "export_xlsx", "rows", R"({"rows":[[1],2]})",
     "error: invalid args `rows` for command `export_xlsx`: invalid type: integer `2`, expected a sequence"},
    {"json_values_not_array", outcome<std::vector<nlohmann::json>>, "check_duplicates", "items", R"({"items":{}})",
     "error: invalid args `items` for command `check_duplicates`: invalid type: map, expected a sequence"},
    {"optional_integer_from_string", outcome<std::optional<int64_t>>, "check_duplicates", "accountId",
     R"({"accountId":"3"})",
     "error: invalid args `accountId` for command `check_duplicates`: invalid type: string \"3\", expected i64"},
    {"record_missing_field", outcome<finance::Tx>, "add_tx", "tx",
     R"({"tx":{"desc":"d","category":"c","amount":1,"type":"in"}})",
     "error: invalid args `tx` for command `add_tx`: missing field `date`"},
    {"record_null", outcome<finance::Tx>, "add_tx", "tx", R"({"tx":null})",
     "error: invalid args `tx` for command `add_tx`: invalid type: null, expected struct Tx"},
    {"record_defaults", outcome<finance::Tx>, "add_tx", "tx",
     R"({"tx":{"date":"2024-01-02","desc":"d","category":"c","amount":850,"type":"out"}})",
     R"({"id":0,"date":"2024-01-02","desc":"d","category":"c","amount":850.0,"type":"out","account_id":0,"goal_id":0})"},
    {"record_list_not_array", outcome<std::vector<finance::Tx>>, "bulk_insert_tx", "list", R"({"list":{}})",
     "error: invalid args `list` for command `bulk_insert_tx`: invalid type: map, expected a sequence"},
    {"record_list_bad_element", outcome<std::vector<finance::Recurring>>, "recurrings_save", "list", R"({"list":[7]})",
     "error: invalid args `list` for command `recurrings_save`: invalid type: integer `7`, expected struct "
     "Recurring"},
    {"record_list_missing", outcome<std::vector<finance::Tx>>, "bulk_insert_tx", "list", R"({"lists":[]})",
     "error: invalid args `list` for command `bulk_insert_tx`: command bulk_insert_tx missing required key list"},
    {"record_list_payload_not_object", outcome<std::vector<finance::Tx>>, "bulk_insert_tx", "list", R"([{"list":[]}])",
     "error: invalid args `list` for command `bulk_insert_tx`: command bulk_insert_tx missing required key list"},
    {"record_list_repeated_key_last_counts", outcome<std::vector<finance::Tx>>, "bulk_insert_tx", "list",
     R"({"list":{},"list":[[1,"d","x","c",2,"in"]]})",
     R"([{"id":1,"date":"d","desc":"x","category":"c","amount":2.0,"type":"in","account_id":0,"goal_id":0}])"},
    {"record_list_in_nested_member_not_found", outcome<std::vector<finance::Tx>>, "bulk_insert_tx", "list",
     R"({"x":{"list":[]}})",
     "error: invalid args `list` for command `bulk_insert_tx`: command bulk_insert_tx missing required key list"},
    {"record_list_null", outcome<std::vector<finance::Tx>>, "bulk_insert_tx", "list", R"({"list":null})",
     "error: invalid args `list` for command `bulk_insert_tx`: invalid type: null, expected a sequence"},
};
class ReadArg : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ReadArg, GivesTheValueOrTheRejectionText) {
  const ArgCase& c = GetParam();
  // Keys are matched case-sensitively and only among the payload's top-level members, so "ID", a
  // member nested under "x", and any payload that is not an object all read as a missing key; a
  // repeated key must resolve to its last value on both paths.
  EXPECT_EQ(c.read(c.command, c.key, c.payload), c.expected);
}
INSTANTIATE_TEST_SUITE_P(All, ReadArg, ::testing::ValuesIn(kArgCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A raw byte payload has no members, so even an optional key is refused; the text names the bytes
// payload instead of reporting the key as missing.
TEST(ReadArg, RawBytePayloadNamesKeyAndCommand) {
  framework::Payload payload;
  payload.is_raw_bytes = true;
  payload.bytes = {1, 2, 3};
  framework::Invocation invocation("read_binary_file", std::move(payload), nullptr, nullptr);
  EXPECT_EQ(read_arg<std::optional<std::string>>(invocation, "path").error().text,
            "invalid args `path` for command `read_binary_file`: command read_binary_file expected a value for key "
            "path but the IPC call used a bytes payload");
}

// Through the dispatcher: keys are read in order and the first failure decides; the body does not run.
class ArgumentOrder : public ::testing::Test {
 protected:
  // The database file need not exist, since DbState is only registered so that commands find it;
  // dir_ is declared before app_, so app_ is destroyed first and the folder outlives it.
  void SetUp() override { app_.state().manage(std::make_unique<store::DbState>(dir_ / "finanz.sqlite")); }
  testing_support::TempDir dir_;
  FakeApp app_;
};

// With key of the wrong type and value absent, the error is about key because key is read first;
// once key is valid, the absent value is reported.
TEST_F(ArgumentOrder, FirstFailingKeyDecides) {
  EXPECT_EQ(call_command(app_, "set_setting", R"({"key":5})").error(),
            "invalid args `key` for command `set_setting`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(call_command(app_, "set_setting", R"({"key":"theme"})").error(),
            "invalid args `value` for command `set_setting`: command set_setting missing required key value");
}

// data is refused after path was read successfully, and the file must still not exist, so the body
// that writes it never ran.
TEST_F(ArgumentOrder, RejectedArgumentsLeaveTheFileSystemAlone) {
  std::string path = (dir_ / "out.bin").string();
  EXPECT_EQ(call_command(app_, "write_binary_file", R"({"path":")" + path + R"(","data":[1,256]})").error(),
            "invalid args `data` for command `write_binary_file`: invalid value: integer `256`, expected u8");
  EXPECT_FALSE(std::filesystem::exists(path));
}

// bare manages no state, and although the empty payload lacks both keys, the error names DbState,
// because the state lookup comes first.
TEST_F(ArgumentOrder, StateIsLookedUpBeforeAnyArgument) {
  FakeApp bare;
  EXPECT_EQ(call_command(bare, "set_setting", "{}").error(),
            "state `DbState` is not managed for command `set_setting`");
}

}  // namespace
}  // namespace morvane::commands


/*
 * Checks that reading a store record from parsed JSON and reading it straight from the request
 * text give the same outcome. Success is compared as the record's compact JSON and failure as the
 * error detail. Each ArgCase pairs an input with an ArgReader, and RecordArg runs both of its
 * functions against one expected string. The table covers object and array forms, integer ranges,
 * repeated keys, escapes and nested records. Separate tests cover record_from_array, member_text
 * and malformed text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "json/record_names.h"
#include "json/record_text.h"
#include "json/text_args.h"
#include "json/value_readers.h"
#include "json/value_writer.h"

namespace morvane::store {
namespace {

// Records within records, as the statement import's pages hold rows and rows hold cells.
struct Cell {
  // In array form a Cell is [t, x], following the order of the fields below, as ["b",2.5] in
  // nested_lists_read shows.
  std::string t;
  double x = 0;
};
// The field list gives the record name used in errors ("struct Cell") and the element order of the
// array form.
constexpr auto json_fields(json::RecordTag<Cell>) {
  return json::fields<Cell>("Cell", json::field("t", &Cell::t), json::field("x", &Cell::x));
}
struct Line {
  std::vector<Cell> cells;
  int64_t y = 0;
};
// A y marked Absent::kInitial may be left out and keeps its initial 0, as the second line of
// nested_lists_read expects. Its cells field carries no such mark.
constexpr auto json_fields(json::RecordTag<Line>) {
  return json::fields<Line>("Line", json::field("cells", &Line::cells),
                            json::field("y", &Line::y, json::Absent::kInitial));
}

// A reader's outcome as one text: the record's compact JSON on success, the detail otherwise.
template <class R>
std::string outcome(const Result<R>& read) {
  // On success, whole doubles are written with ".0", so an amount of 850 compares as "850.0".
  return read.ok() ? json::json_text(*read) : read.error().text;
}

// The two ways an argument is read: from the parsed value, and straight from the request's text
// (a bulk import); every case must come out the same both ways.
struct ArgReader {
  // Parses the text with nlohmann first, so repeated keys are already reduced to the last one.
  // That parse throws on malformed text, so every table input must be valid JSON.
  std::function<std::string(const std::string& text)> from_value;
  // Reads the raw text without building a value first. It must still reach the same result as the
  // parsed path.
  std::function<std::string(const std::string& text)> from_text;
};
template <class R>
ArgReader reader() {
  // Both paths share outcome, so any difference between them shows up as a different string.
  return {[](const std::string& text) { return outcome(json::read_as<R>(nlohmann::json::parse(text))); },
          [](const std::string& text) { return outcome(json::read_text_as<R>(text)); }};
}
// Each ArgCase holds a reference to one of these readers. They are defined earlier in this file
// than the table, so they are initialized before it.
const ArgReader kTx = reader<Tx>();
const ArgReader kGoal = reader<Goal>();
const ArgReader kAccount = reader<Account>();
const ArgReader kRecurring = reader<Recurring>();
const ArgReader kNote = reader<Note>();
const ArgReader kTxList = reader<std::vector<Tx>>();
const ArgReader kRecurringList = reader<std::vector<Recurring>>();
const ArgReader kLines = reader<std::vector<Line>>();

// The input and expected fields are JSON text or an error detail, matched exactly.
struct ArgCase {
  const char* name;
  const ArgReader& read;
  const char* input;
  const char* expected;
};

// These are the required Tx keys in field order; each case adds the amount and any optional keys.
#define TX_BASE R"("date":"2024-03-01","desc":"Miete","category":"Wohnen","type":"out")"
// Builds the compact output in field order id, date, desc, category, amount, type, account_id,
// goal_id. The id, account and goal arguments are stringized, while amount is passed already
// quoted, for example "850.0".
#define TX_OUT(id, amount, account, goal)                                                       \
  R"({"id":)" #id R"(,"date":"2024-03-01","desc":"Miete","category":"Wohnen","amount":)" amount \
  R"(,"type":"out","account_id":)" #account R"(,"goal_id":)" #goal "}"
#define NOTE_TAIL R"("created_at":"c","updated_at":"u")"
// An unclosed 11-element Note array; each case appends its extra elements and the closing bracket.
#define NOTE_ARRAY_11 R"([1,"todo","T","B",false,null,"08:00",null,null,"c","u")"

// From the expectations: the first faulty value in sorted key order is reported, and a missing
// field only when no value is faulty. The array forms accept 6 to 8 elements for Tx and 11 to 13
// for Note. A bad element is reported before a wrong length. Integers beyond the 64-bit range are
// treated as floats, and an i32 field refuses 2147483648.
const ArgCase kArgCases[] = {
    // Tx, object form
    {"tx_defaults_ids_to_zero", kTx, "{" TX_BASE R"(,"amount":850})", TX_OUT(0, "850.0", 0, 0)},
    {"tx_all_keys", kTx, "{" TX_BASE R"(,"amount":-1.5,"id":3,"account_id":2,"goal_id":-9223372036854775808})",
     TX_OUT(3, "-1.5", 2, -9223372036854775808)},
    {"tx_amount_string", kTx, "{" TX_BASE R"(,"amount":"850"})", "invalid type: string \"850\", expected f64"},
    {"tx_id_float", kTx, "{" TX_BASE R"(,"amount":1,"id":3.0})", "invalid type: floating point `3.0`, expected i64"},
    {"tx_id_null", kTx, "{" TX_BASE R"(,"amount":1,"id":null})", "invalid type: null, expected i64"},
    {"tx_id_above_i64", kTx, "{" TX_BASE R"(,"amount":1,"id":9223372036854775808})",
     "invalid value: integer `9223372036854775808`, expected i64"},
    {"tx_camel_case_key_ignored", kTx, "{" TX_BASE R"(,"amount":1,"accountId":5})", TX_OUT(0, "1.0", 0, 0)},
    {"tx_other_case_is_missing", kTx, R"({"Date":"x","desc":"d","category":"c","amount":1,"type":"t"})",
     "missing field `date`"},
    {"tx_unknown_keys_any_value", kTx, "{" TX_BASE R"(,"amount":1,"a":null,"b":[1,{}],"z":{"q":[]}})",
     TX_OUT(0, "1.0", 0, 0)},
    {"tx_amount_sorts_before_type", kTx, R"({"date":"d","desc":"x","category":"c","amount":"1","type":5})",
     "invalid type: string \"1\", expected f64"},
    {"tx_first_missing_in_field_order", kTx, R"({"category":"c","amount":1,"type":"t"})", "missing field `date`"},
    {"tx_bad_value_before_missing", kTx, R"({"desc":"x","category":"c","amount":"1","type":"t"})",
     "invalid type: string \"1\", expected f64"},
    {"tx_as_json_text", kTx, R"("{\"date\":\"d\"}")",
     "invalid type: string \"{\\\"date\\\":\\\"d\\\"}\", expected struct Tx"},
    {"tx_null", kTx, "null", "invalid type: null, expected struct Tx"},
    {"tx_number", kTx, "5", "invalid type: integer `5`, expected struct Tx"},
    // Tx, array form
    {"tx_array_six", kTx, R"([4,"2024-03-01","Miete","Wohnen",850,"out"])", TX_OUT(4, "850.0", 0, 0)},
    {"tx_array_eight", kTx, R"([4,"2024-03-01","Miete","Wohnen",850,"out",1,2])", TX_OUT(4, "850.0", 1, 2)},
    {"tx_array_empty", kTx, "[]", "invalid length 1, expected struct Tx with 8 elements"},
    {"tx_array_five", kTx, R"([4,"d","x","c",1])", "invalid length 5, expected struct Tx with 8 elements"},
    {"tx_array_nine", kTx, R"([4,"d","x","c",1,"t",0,0,0])", "invalid length 9, expected fewer elements in array"},
    {"tx_array_without_id", kTx, R"(["d","x","c",1,"t",0])", "invalid type: string \"d\", expected i64"},
    {"tx_array_bad_element_before_length", kTx, R"([4,"d","x","c",true])",
     "invalid type: boolean `true`, expected f64"},
    // Goal
    {"goal_defaults", kGoal, R"({"name":"G","target":100,"current":5,"deadline":"2025-01-01"})",
     R"({"id":0,"name":"G","target":100.0,"current":5.0,"deadline":"2025-01-01","category":null,"skip_months":null,"goal_type":"save","milestones":null})"},
    {"goal_null_category_is_none", kGoal,
     R"({"name":"G","target":1,"current":0,"deadline":"d","category":null,"skip_months":"[3]","goal_type":"debt"})",
     R"({"id":0,"name":"G","target":1.0,"current":0.0,"deadline":"d","category":null,"skip_months":"[3]","goal_type":"debt","milestones":null})"},
    {"goal_type_null_refused", kGoal, R"({"name":"G","target":1,"current":0,"deadline":"d","goal_type":null})",
     "invalid type: null, expected a string"},
    {"goal_array_five", kGoal, R"([2,"G",1,0,"d"])",
     R"({"id":2,"name":"G","target":1.0,"current":0.0,"deadline":"d","category":null,"skip_months":null,"goal_type":"save","milestones":null})"},
    {"goal_array_empty", kGoal, "[]", "invalid length 1, expected struct Goal with 9 elements"},
    {"goal_string", kGoal, R"("G")", "invalid type: string \"G\", expected struct Goal"},
    // Account
    {"account_only_name", kAccount, R"({"name":"Giro"})",
     R"({"id":0,"name":"Giro","bank":"","account_type":"","iban":"","color":"","is_default":false,"created_at":""})"},
    {"account_default_flag_one_refused", kAccount, R"({"name":"Giro","is_default":1})",
     "invalid type: integer `1`, expected a boolean"},
    {"account_array_two", kAccount, R"([0,"Giro"])",
     R"({"id":0,"name":"Giro","bank":"","account_type":"","iban":"","color":"","is_default":false,"created_at":""})"},
    {"account_array_empty", kAccount, "[]", "invalid length 1, expected struct Account with 8 elements"},
    {"account_missing_name", kAccount, R"({"bank":"B"})", "missing field `name`"},
    // Recurring
    {"recurring_interval_above_i32", kRecurring,
     R"({"desc_pattern":"N","category":"c","avg_amount":1,"type":"out","interval_days":2147483648,"last_seen":"a","next_expected":"b","confidence":1,"active":true})",
     "invalid value: integer `2147483648`, expected i32"},
    {"recurring_interval_i32_min", kRecurring,
     R"({"desc_pattern":"N","category":"c","avg_amount":1,"type":"out","interval_days":-2147483648,"last_seen":"a","next_expected":"b","confidence":1,"active":true})",
     R"({"id":0,"desc_pattern":"N","category":"c","avg_amount":1.0,"type":"out","interval_days":-2147483648,"last_seen":"a","next_expected":"b","confidence":1.0,"active":true,"account_id":0,"paused_until":null})"},
    {"recurring_array_ten", kRecurring, R"([1,"N","c",1,"out",30,"a","b",0.5,false])",
     R"({"id":1,"desc_pattern":"N","category":"c","avg_amount":1.0,"type":"out","interval_days":30,"last_seen":"a","next_expected":"b","confidence":0.5,"active":false,"account_id":0,"paused_until":null})"},
    {"recurring_array_nine", kRecurring, R"([1,"N","c",1,"out",30,"a","b",0.5])",
     "invalid length 9, expected struct Recurring with 12 elements"},
    {"recurring_array_empty", kRecurring, "[]", "invalid length 1, expected struct Recurring with 12 elements"},
    // Note
    {"note_defaults", kNote, R"({"kind":"note","title":"T","body":"B","done":false,)" NOTE_TAIL "}",
     R"({"id":0,"kind":"note","title":"T","body":"B","done":false,"due_date":null,"due_time":null,"link_tx_id":null,"link_category":null,"created_at":"c","updated_at":"u","remind_minutes":0,"remind_dismissed":false})"},
    {"note_missing_created_at", kNote, R"({"kind":"note","title":"T","body":"B","done":false,"updated_at":"u"})",
     "missing field `created_at`"},
    {"note_remind_above_i32", kNote,
     R"({"kind":"note","title":"T","body":"B","done":false,"remind_minutes":2147483648,)" NOTE_TAIL "}",
     "invalid value: integer `2147483648`, expected i32"},
    {"note_link_float_refused", kNote,
     R"({"kind":"note","title":"T","body":"B","done":false,"link_tx_id":2.5,)" NOTE_TAIL "}",
     "invalid type: floating point `2.5`, expected i64"},
    {"note_array_eleven", kNote, NOTE_ARRAY_11 "]",
     R"({"id":1,"kind":"todo","title":"T","body":"B","done":false,"due_date":null,"due_time":"08:00","link_tx_id":null,"link_category":null,"created_at":"c","updated_at":"u","remind_minutes":0,"remind_dismissed":false})"},
    {"note_array_thirteen", kNote, NOTE_ARRAY_11 ",-15,true]",
     R"({"id":1,"kind":"todo","title":"T","body":"B","done":false,"due_date":null,"due_time":"08:00","link_tx_id":null,"link_category":null,"created_at":"c","updated_at":"u","remind_minutes":-15,"remind_dismissed":true})"},
    {"note_array_ten", kNote, R"([1,"todo","T","B",false,null,null,null,null,"c"])",
     "invalid length 10, expected struct Note with 13 elements"},
    {"note_array_five_needs_optional_elements", kNote, R"([1,"todo","T","B",false])",
     "invalid length 5, expected struct Note with 13 elements"},
    {"note_array_empty", kNote, "[]", "invalid length 1, expected struct Note with 13 elements"},
    {"note_remind_i32_min", kNote, NOTE_ARRAY_11 ",-2147483648,false]",
     R"({"id":1,"kind":"todo","title":"T","body":"B","done":false,"due_date":null,"due_time":"08:00","link_tx_id":null,"link_category":null,"created_at":"c","updated_at":"u","remind_minutes":-2147483648,"remind_dismissed":false})"},
    {"note_array_fourteen", kNote, NOTE_ARRAY_11 ",0,false,1]", "invalid length 14, expected fewer elements in array"},
    // Lists
    {"tx_list_empty", kTxList, "[]", "[]"},
    {"tx_list_in_order", kTxList,
     R"([[1,"d","a","c",1,"in"],{"id":2,"date":"d","desc":"b","category":"c","amount":2,"type":"out"}])",
     R"([{"id":1,"date":"d","desc":"a","category":"c","amount":1.0,"type":"in","account_id":0,"goal_id":0},{"id":2,"date":"d","desc":"b","category":"c","amount":2.0,"type":"out","account_id":0,"goal_id":0}])"},
    {"tx_list_third_lacks_type", kTxList,
     R"([[1,"d","a","c",1,"in"],[2,"d","a","c",1,"in"],{"date":"d","desc":"x","category":"c","amount":1}])",
     "missing field `type`"},
    {"tx_list_object", kTxList, "{}", "invalid type: map, expected a sequence"},
    {"tx_list_null", kTxList, "null", "invalid type: null, expected a sequence"},
    {"recurring_list_bad_element", kRecurringList, R"([5])", "invalid type: integer `5`, expected struct Recurring"},
    {"recurring_list_empty", kRecurringList, "[]", "[]"},
    // What only a text can hold: the parsed object keeps the last of repeated keys, spacing and
    // escapes mean nothing, unknown values are passed over whatever they hold
    {"tx_repeated_key_last_counts", kTx, "{" TX_BASE R"(,"amount":"x","amount":850})", TX_OUT(0, "850.0", 0, 0)},
    {"tx_repeated_key_last_fails", kTx, "{" TX_BASE R"(,"amount":850,"amount":[1]})",
     "invalid type: sequence, expected f64"},
    {"tx_repeated_optional_id", kTx, "{" TX_BASE R"(,"amount":1,"id":5,"id":6})", TX_OUT(6, "1.0", 0, 0)},
    {"tx_spacing_and_escapes", kTx,
     "{ \"date\" : \"2024-03-01\" ,\n\t\"desc\":\"Miete\", \"category\":\"\\u0057ohnen\",\"amount\": 8.5e2,"
     "\"type\":\"o\\u0075t\"}",
     TX_OUT(0, "850.0", 0, 0)},
    {"tx_escaped_text_kept", kTx,
     R"({"date":"d","desc":"a\"b\\c\/\n\u00e4\ud83d\ude00","category":"c","amount":1,"type":"t"})",
     "{\"id\":0,\"date\":\"d\",\"desc\":\"a\\\"b\\\\c/\\n\xC3\xA4\xF0\x9F\x98\x80\",\"category\":\"c\",\"amount\":1.0,"
     "\"type\":\"t\",\"account_id\":0,\"goal_id\":0}"},
    {"tx_unknown_value_with_brackets_in_text", kTx, "{" TX_BASE R"(,"amount":1,"note":{"x":"]}[{\"","y":[[],[{}]]}})",
     TX_OUT(0, "1.0", 0, 0)},
    {"tx_key_escaped_matches", kTx,
     R"({"d\u0061te":"2024-03-01","desc":"Miete","category":"Wohnen","amount":850,"type":"out"})",
     TX_OUT(0, "850.0", 0, 0)},
    {"tx_whole_amount_in_exponent_form", kTx, "{" TX_BASE R"(,"amount":1E2,"id":-0})", TX_OUT(0, "100.0", 0, 0)},
    {"tx_subnormal_amount", kTx, "{" TX_BASE R"(,"amount":4.9e-324})", TX_OUT(0, "5e-324", 0, 0)},
    {"tx_amount_below_every_double", kTx, "{" TX_BASE R"(,"amount":-1e-400})", TX_OUT(0, "-0.0", 0, 0)},
    {"tx_id_beyond_64_bits_is_a_float", kTx, "{" TX_BASE R"(,"amount":1,"id":18446744073709551616})",
     "invalid type: floating point `1.8446744073709552e+19`, expected i64"},
    {"tx_id_below_i64", kTx, "{" TX_BASE R"(,"amount":1,"id":-9223372036854775809})",
     "invalid type: floating point `-9.223372036854776e+18`, expected i64"},
    {"tx_wrong_kinds_first_key_decides", kTx,
     R"({"type":{},"goal_id":"x","date":5,"desc":"x","category":"c","amount":1})",
     "invalid type: integer `5`, expected a string"},
    {"tx_nested_record_described_as_map", kTxList,
     R"([{"date":{"a":1},"desc":"x","category":"c","amount":1,"type":"t"}])", "invalid type: map, expected a string"},
    {"tx_list_string_element", kTxList, R"(["x\ty"])", "invalid type: string \"x\\ty\", expected struct Tx"},
    {"tx_list_first_bad_element_decides", kTxList, R"([{"date":1},{"date":"d"}])",
     "invalid type: integer `1`, expected a string"},
    {"tx_list_number", kTxList, "-2.5", "invalid type: floating point `-2.5`, expected a sequence"},
    {"tx_list_true", kTxList, "true", "invalid type: boolean `true`, expected a sequence"},
    {"tx_list_array_form_too_long", kTxList, R"([[1,"d","x","c",1,"t",0,0,[1,2],{"a":[]}]])",
     "invalid length 10, expected fewer elements in array"},
    {"recurring_list_interval_and_active", kRecurringList,
     R"([{"desc_pattern":"N","category":"c","avg_amount":1,"type":"out","interval_days":30,"last_seen":"a","next_expected":"b","confidence":1,"active":1}])",
     "invalid type: integer `1`, expected a boolean"},
    {"recurring_list_paused_null_and_text", kRecurringList,
     R"([[0,"N","c",1,"out",7,"a","b",0.5,true,2,null],[0,"N","c",1,"out",7,"a","b",0.5,true,2,"p"]])",
     R"([{"id":0,"desc_pattern":"N","category":"c","avg_amount":1.0,"type":"out","interval_days":7,"last_seen":"a","next_expected":"b","confidence":0.5,"active":true,"account_id":2,"paused_until":null},{"id":0,"desc_pattern":"N","category":"c","avg_amount":1.0,"type":"out","interval_days":7,"last_seen":"a","next_expected":"b","confidence":0.5,"active":true,"account_id":2,"paused_until":"p"}])"},
    // Records within records: a fault deep inside reads as its own detail, and what follows it
    // stays in place for the keys that sort before it
    {"nested_lists_read", kLines, R"([{"cells":[{"t":"a","x":1},["b",2.5]],"y":3},{"cells":[]}])",
     R"([{"cells":[{"t":"a","x":1.0},{"t":"b","x":2.5}],"y":3},{"cells":[],"y":0}])"},
    {"nested_fault_inside_a_list", kLines, R"([{"cells":[{"t":"a","x":"1"},{"t":"b","x":2}],"y":"later"}])",
     "invalid type: string \"1\", expected f64"},
    {"nested_fault_in_array_form", kLines, R"([{"y":7,"cells":[["a",1],["b"],["c",3]]}])",
     "invalid length 1, expected struct Cell with 2 elements"},
    {"nested_fault_before_later_elements", kLines, R"([{"cells":[[5,1],{"t":"c"}]},{"cells":7}])",
     "invalid type: integer `5`, expected a string"},
    {"nested_fault_and_a_lesser_key", kLines, R"([{"y":"q","cells":[{"t":"a","x":true}]}])",
     "invalid type: boolean `true`, expected f64"},
    {"nested_list_read_then_later_field_fails", kLines, R"([{"cells":[{"t":"a","x":1}],"y":1.5}])",
     "invalid type: floating point `1.5`, expected i64"},
    {"recurring_list_paused_number", kRecurringList, R"([[0,"N","c",1,"out",7,"a","b",0.5,true,2,3]])",
     "invalid type: integer `3`, expected a string"},
};

// The same expected string must come from both paths, which keeps the text reader in step with the
// value reader.
class RecordArg : public testing::TestWithParam<ArgCase> {};
TEST_P(RecordArg, MatchesTableFromTheValueAndFromTheText) {
  EXPECT_EQ(GetParam().read.from_value(GetParam().input), GetParam().expected);
  EXPECT_EQ(GetParam().read.from_text(GetParam().input), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(All, RecordArg, testing::ValuesIn(kArgCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordArg, ArrayReaderTakesTheElements) {
  // All eight Account elements, in field order.
  auto elements = nlohmann::json::parse(R"([0,"Giro","Bank","savings","DE00","#fff",true,"t"])");
  auto account = json::record_from_array<Account>(elements.get_ref<const nlohmann::json::array_t&>());
  ASSERT_TRUE(account.ok());
  EXPECT_EQ(*account, (Account{0, "Giro", "Bank", "savings", "DE00", "#fff", true, "t"}));
}

TEST(MemberText, TheLastOfRepeatedKeysCounts) {
  // Only the last top-level "list" counts, and its raw text keeps its inner spacing ("[ 3 ]"). The
  // "list" nested inside "other" is not a top-level member.
  EXPECT_EQ(json::member_text(R"({"list":[1], "other":{"list":2}, "list" : [ 3 ] })", "list"), "[ 3 ]");
  // A "list" that appears only as a string value is not a member.
  EXPECT_EQ(json::member_text(R"({"a":"list","b":1})", "list"), std::nullopt);
  // Escaped keys match once unescaped.
  EXPECT_EQ(json::member_text(R"({"li\u0073t":true})", "list"), "true");
  EXPECT_EQ(json::member_text(R"([{"list":1}])", "list"), std::nullopt) << "a text that is no object has no members";
  EXPECT_EQ(json::member_text("{}", "list"), std::nullopt);
}

TEST(RecordArgText, TextThatIsNoJsonFailsWithTheReadersError) {
  // The text breaks off inside an array, so the error is of the JSON kind rather than a record
  // detail.
  auto read = json::read_text_as<std::vector<Tx>>(R"([{"date":"d",])");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind, ErrorKind::kJson);
}

}  // namespace
}  // namespace morvane::store

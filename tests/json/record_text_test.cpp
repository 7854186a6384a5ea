
/*
 * Pins the stored-text readers to a table of exact outcomes: each case's text runs through the
 * payload or profiles reader, and the result is rendered as one string, either the record written
 * back as compact JSON or the error's display text with its line and column. Expected texts
 * therefore show both the defaults a reader fills in and the precise wording and position of each
 * error. Separate tests check that a written payload with awkward strings and numbers reads back
 * equal, that deep nesting under an unknown key is skipped, and that the element reader does not
 * change its output when a read fails.
 */
#include "json/record_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "json/record_names.h"
#include "json/value_readers.h"
#include "json/value_writer.h"

namespace morvane::store {
namespace {

// A reader's outcome as one text: the record's compact JSON, or the error's display text.
// (profiles.json has only the pretty writer; the compact text keeps the table short.)
std::string compact(const SnapPayload& payload) { return json::json_text(payload); }
// Writes only the profiles list and wraps it by hand in the same single-key object the file uses.
std::string compact(const ProfilesFile& file) { return R"({"profiles":)" + json::json_text(file.profiles) + "}"; }
template <class R>
std::string outcome(const json::TextResult<R>& read) {
  // Success and failure become one comparable string, so a table entry can expect either.
  return read.ok() ? compact(*read) : json_error_text(read.error());
}
using StoredReader = std::function<std::string(std::string_view)>;
const StoredReader kPayload = [](std::string_view text) { return outcome(json::read_stored<SnapPayload>(text)); };
const StoredReader kProfiles = [](std::string_view text) { return outcome(json::read_stored<ProfilesFile>(text)); };

struct StoredCase {
  const char* name;
  // Bound by reference to kPayload or kProfiles, which live at namespace scope and outlive the
  // table.
  const StoredReader& read;
  std::string text;
  std::string expected;
};

#define TX_MIN R"({"date":"d","desc":"x","category":"c","amount":5,"type":"out"})"
// The writer's form of TX_MIN: id, account_id and goal_id read as 0 when absent, and the amount 5
// is written back as 5.0.
#define TX_MIN_OUT \
  R"({"id":0,"date":"d","desc":"x","category":"c","amount":5.0,"type":"out","account_id":0,"goal_id":0})"
#define GOAL_MIN R"({"name":"G","target":1,"current":0,"deadline":"d"})"
// Defaults a reader gives a goal with only the four required keys: id 0, goal_type "save", and
// nulls for the optional fields.
#define GOAL_MIN_OUT \
  R"({"id":0,"name":"G","target":1.0,"current":0.0,"deadline":"d","category":null,"skip_months":null,"goal_type":"save","milestones":null})"
#define PROFILE R"({"id":1,"name":"Ich","color":"#4f7cff","image":null,"is_owner":true,"created_at":"t"})"
// Leaves out image and takes the id as raw text, so cases can splice in out-of-range or negative
// numbers.
#define PROFILE_FIELDS(id) R"("id":)" id R"(,"name":"Ich","color":"#4f7cff","is_owner":true,"created_at":"t")"

// Wraps tx and goal element texts in a complete payload with both lists.
std::string payload_of(std::string tx, std::string goals = "") {
  return R"({"tx":[)" + tx + R"(],"goals":[)" + goals + "]}";
}

// Columns count bytes from 1 up to the offending byte: in "trailing_characters" the stray x is
// byte 22, after the 20-byte object and a space, while empty text gives column 0.
const StoredCase kStoredCases[] = {
    // payloads
    {"empty_payload", kPayload, R"({"tx":[],"goals":[]})", R"({"tx":[],"goals":[]})"},
    {"missing_goals", kPayload, R"({"tx":[]})", "missing field `goals` at line 1 column 9"},
    {"keys_in_any_order_with_spaces", kPayload, " { \"goals\" : [ ] ,\n \"tx\" : [ ] } \n", R"({"tx":[],"goals":[]})"},
    {"unknown_key_dropped", kPayload, R"({"v":{"x":[1,{}]},"tx":[],"goals":[],"v":2})", R"({"tx":[],"goals":[]})"},
    {"duplicate_tx", kPayload, R"({"tx":[],"tx":[]})", "duplicate field `tx` at line 1 column 13"},
    {"trailing_characters", kPayload, R"({"tx":[],"goals":[]} x)", "trailing characters at line 1 column 22"},
    {"tx_defaults", kPayload, payload_of(TX_MIN), payload_of(TX_MIN_OUT)},
    {"tx_id_float", kPayload, payload_of(R"({"id":1.0,"date":"d"})"),
     "invalid type: floating point `1.0`, expected i64 at line 1 column 16"},
    {"tx_id_string", kPayload, payload_of(R"({"id":"1"})"),
     "invalid type: string \"1\", expected i64 at line 1 column 16"},
    {"tx_missing_type", kPayload, payload_of(R"({"date":"d","desc":"x","category":"c","amount":5})"),
     "missing field `type` at line 1 column 56"},
    {"tx_as_string", kPayload, payload_of(R"("tx")"),
     "invalid type: string \"tx\", expected struct Tx at line 1 column 11"},
    {"tx_nested_value_in_place_of_text", kPayload, payload_of(R"({"date":[[[]]]})"),
     "invalid type: sequence, expected a string at line 1 column 15"},
    {"tx_list_as_object", kPayload, R"({"tx":{}})", "invalid type: map, expected a sequence at line 1 column 6"},
    {"tx_array_eight", kPayload, payload_of(R"([3,"d","x","c",5,"out",1,2])"),
     payload_of(
         R"({"id":3,"date":"d","desc":"x","category":"c","amount":5.0,"type":"out","account_id":1,"goal_id":2})")},
    {"tx_array_six", kPayload, payload_of(R"([0,"d","x","c",5,"out"])"), payload_of(TX_MIN_OUT)},
    {"tx_array_empty", kPayload, payload_of("[]"),
     "invalid length 1, expected struct Tx with 8 elements at line 1 column 9"},
    {"tx_array_nine", kPayload, payload_of(R"([0,"d","x","c",5,"out",1,2,3])"),
     "trailing characters at line 1 column 35"},
    {"tx_array_trailing_comma", kPayload, payload_of(R"([0,"d","x","c",5,"out",1,2,])"),
     "trailing comma at line 1 column 35"},
    {"goal_defaults", kPayload, payload_of("", GOAL_MIN), payload_of("", GOAL_MIN_OUT)},
    {"goal_type_null", kPayload, payload_of("", R"({"goal_type":null})"),
     "invalid type: null, expected a string at line 1 column 35"},
    {"goal_optionals", kPayload,
     payload_of(
         "",
         R"({"name":"G","target":1,"current":0,"deadline":"d","category":"c","skip_months":null,"milestones":"m","goal_type":"debt"})"),
     payload_of(
         "",
         R"({"id":0,"name":"G","target":1.0,"current":0.0,"deadline":"d","category":"c","skip_months":null,"goal_type":"debt","milestones":"m"})")},
    {"goal_array_five", kPayload, payload_of("", R"([0,"G",1,0,"d"])"), payload_of("", GOAL_MIN_OUT)},
    {"array_payload", kPayload, "[[],[]]", R"({"tx":[],"goals":[]})"},
    {"array_payload_short", kPayload, "[[]]",
     "invalid length 1, expected struct SnapPayload with 2 elements at line 1 column 4"},
    {"payload_null", kPayload, "null", "invalid type: null, expected struct SnapPayload at line 1 column 4"},
    {"empty_text", kPayload, "", "EOF while parsing a value at line 1 column 0"},
    {"byte_order_mark", kPayload, "\xEF\xBB\xBF{\"tx\":[],\"goals\":[]}", "expected value at line 1 column 1"},
    {"cut_payload", kPayload, R"({"tx":[)" TX_MIN, "EOF while parsing a list at line 1 column 69"},
    // profiles.json
    {"profiles_empty", kProfiles, R"({"profiles":[]})", R"({"profiles":[]})"},
    {"profile_image_absent", kProfiles, "{\"profiles\":[{" PROFILE_FIELDS("1") "}]}", R"({"profiles":[)" PROFILE "]}"},
    {"profile_image_null", kProfiles, R"({"profiles":[)" PROFILE "]}", R"({"profiles":[)" PROFILE "]}"},
    {"profile_id_too_large", kProfiles, "{\"profiles\":[{" PROFILE_FIELDS("4294967296") "}]}",
     "invalid value: integer `4294967296`, expected u32 at line 1 column 29"},
    {"profile_id_negative", kProfiles, "{\"profiles\":[{" PROFILE_FIELDS("-1") "}]}",
     "invalid value: integer `-1`, expected u32 at line 1 column 21"},
    {"profile_extra_keys", kProfiles,
     R"({"version":[1],"profiles":[{"theme":"x",)" PROFILE_FIELDS("2") R"(,"theme":1}],"version":{}})",
     R"({"profiles":[{"id":2,"name":"Ich","color":"#4f7cff","image":null,"is_owner":true,"created_at":"t"}]})"},
    {"profiles_twice", kProfiles, R"({"profiles":[],"profiles":[]})", "duplicate field `profiles` at line 1 column 25"},
    {"profile_missing_owner", kProfiles, R"({"profiles":[{"id":1,"name":"n","color":"c","created_at":"t"}]})",
     "missing field `is_owner` at line 1 column 61"},
    {"profile_array_six", kProfiles, R"({"profiles":[[1,"Ich","#4f7cff",null,true,"t"]]})",
     R"({"profiles":[)" PROFILE "]}"},
    {"profile_array_five", kProfiles, R"({"profiles":[[1,"Ich","#4f7cff",null,true]]})",
     "invalid length 5, expected struct ProfileMeta with 6 elements at line 1 column 42"},
    {"profiles_file_empty_array", kProfiles, "[]",
     "invalid length 0, expected struct ProfilesFile with 1 element at line 1 column 2"},
    {"pretty_form_reads_back", kProfiles,
     json::pretty_json_text(ProfilesFile{{ProfileMeta{1, "Ich", "#4f7cff", {}, true, "t"}}}),
     R"({"profiles":[)" PROFILE "]}"},
    {"error_on_later_line", kProfiles, "{\n  \"profiles\": [\n    {\"id\": 1.5}\n  ]\n}",
     "invalid type: floating point `1.5`, expected u32 at line 3 column 14"},
};

class StoredRecord : public testing::TestWithParam<StoredCase> {};
// The reader returns the rendered outcome, so a mismatch shows both strings.
TEST_P(StoredRecord, MatchesTable) { EXPECT_EQ(GetParam().read(GetParam().text), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(All, StoredRecord, testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredRecord, WrittenPayloadReadsBackUnchanged) {
  // Covers a quote, a backslash, a newline, a control byte, two-byte UTF-8, 0.1, 1e16, -0.0 and
  // default-built elements, all of which must survive compact writing and reading.
  SnapPayload payload{{Tx{1, "2024-01-01", "a\"b\\\n\x01\xC3\xA4", "c", 0.1, "in", -1, 9}, Tx{}},
                      {Goal{2, "G", 1e16, -0.0, "d", "c", "s", "debt", "m"}, Goal{}}};
  auto read = json::read_stored<SnapPayload>(json::json_text(payload));
  ASSERT_TRUE(read.ok()) << json_error_text(read.error());
  EXPECT_EQ(*read, payload);
}

TEST(StoredRecord, UnknownKeyHoldingDeepNestingIsSkipped) {
  // Ten thousand levels of empty arrays under a key the payload does not know; the expected output
  // has only the two lists.
  constexpr size_t kDepth = 10'000;
  std::string text = R"({"deep":)" + std::string(kDepth, '[') + std::string(kDepth, ']') + R"(,"tx":[],"goals":[]})";
  EXPECT_EQ(kPayload(text), R"({"tx":[],"goals":[]})");
}

TEST(StoredRecord, ElementReaderLeavesOutputOnFailure) {
  // The object lacks "type", so the read must fail after reading date, desc, category and amount.
  json::TextReader in(R"({"date":"d","desc":"x","category":"c","amount":5})");
  Tx tx{42, "keep", "", "", 0, "", 0, 0};
  // "date" in the text is "d", yet the preset "keep" must remain, so the reader must not write any
  // field into `tx` on failure.
  EXPECT_FALSE(json::read_text(in, tx));
  EXPECT_EQ(tx.id, 42);
  EXPECT_EQ(tx.date, "keep");
}

}  // namespace
}  // namespace morvane::store

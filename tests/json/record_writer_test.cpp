
/*
 * Checks the text the record writers produce by comparing each record's json_text output to a
 * literal, string for string. The table rows pin the compact form: keys in field order, no spaces,
 * absent optionals as null, integral doubles with a trailing ".0", non-finite amounts as null, and
 * only quotes, backslashes and control bytes escaped while UTF-8 and "/" pass through. The pretty
 * tests pin pretty_json_text's line breaks and two-space steps. They also check that re-parsing
 * the pretty text and dumping it compactly gives back the compact text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "json/record_names.h"
#include "json/record_text.h"
#include "json/value_readers.h"
#include "json/value_writer.h"

namespace morvane::store {
namespace {

// Shared by the table, the pretty-form tests and the round-trip test; its image is nullopt, so
// every use of it expects "image":null.
ProfileMeta first_profile() {
  return ProfileMeta{1, "Ich", "#4f7cff", std::nullopt, true, "2024-05-01T10:00:00+02:00"};
}

// One table row: name becomes the test's suffix, text is computed from json_text when the table is
// built, and expected is the exact literal it must equal.
struct FormCase {
  const char* name;
  std::string text;
  const char* expected;
};

// Every json_text call here runs during static initialization, before any test body. The
// desc_escapes expectation is split into three literals because inside a raw string "\xC3" would
// stay four plain characters; the middle ordinary literal puts the real UTF-8 bytes back.
// extreme_integers shows the signed range at both ends and that -0.0 keeps its sign.
// largest_profile_id shows the id is written as an unsigned 32-bit number up to 4294967295.
const FormCase kFormCases[] = {
    {"tx_all_fields", json::json_text(Tx{7, "2024-03-01", "Miete", "Wohnen", 850, "out", 2, 0}),
     R"({"id":7,"date":"2024-03-01","desc":"Miete","category":"Wohnen","amount":850.0,"type":"out","account_id":2,"goal_id":0})"},
    {"goal_absent_optionals_are_null", json::json_text(Goal{3, "Urlaub", 2000, 12.5, "2024-12-31", {}, {}, "save", {}}),
     R"({"id":3,"name":"Urlaub","target":2000.0,"current":12.5,"deadline":"2024-12-31","category":null,"skip_months":null,"goal_type":"save","milestones":null})"},
    {"goal_present_optionals", json::json_text(Goal{3, "G", 1, 0, "d", "Reisen", "[1,2]", "debt", "m"}),
     R"({"id":3,"name":"G","target":1.0,"current":0.0,"deadline":"d","category":"Reisen","skip_months":"[1,2]","goal_type":"debt","milestones":"m"})"},
    {"account", json::json_text(Account{1, "Hauptkonto", "", "checking", "", "#4f7cff", true, "2024-01-01 10:00:00"}),
     R"({"id":1,"name":"Hauptkonto","bank":"","account_type":"checking","iban":"","color":"#4f7cff","is_default":true,"created_at":"2024-01-01 10:00:00"})"},
    {"recurring",
     json::json_text(Recurring{4, "Netflix", "Abo", 12.99, "out", 30, "2024-02-01", "2024-03-02", 0.9, true, 1, {}}),
     R"({"id":4,"desc_pattern":"Netflix","category":"Abo","avg_amount":12.99,"type":"out","interval_days":30,"last_seen":"2024-02-01","next_expected":"2024-03-02","confidence":0.9,"active":true,"account_id":1,"paused_until":null})"},
    {"note_without_links_writes_nulls",
     json::json_text(Note{5, "todo", "T", "B", false, {}, {}, {}, {}, "c", "u", 0, false}),
     R"({"id":5,"kind":"todo","title":"T","body":"B","done":false,"due_date":null,"due_time":null,"link_tx_id":null,"link_category":null,"created_at":"c","updated_at":"u","remind_minutes":0,"remind_dismissed":false})"},
    {"note_with_links",
     json::json_text(Note{5, "reminder", "T", "B", true, "2024-01-02", "08:00", -3, "Wohnen", "c", "u", -15, true}),
     R"({"id":5,"kind":"reminder","title":"T","body":"B","done":true,"due_date":"2024-01-02","due_time":"08:00","link_tx_id":-3,"link_category":"Wohnen","created_at":"c","updated_at":"u","remind_minutes":-15,"remind_dismissed":true})"},
    {"empty_payload_is_twenty_characters", json::json_text(SnapPayload{}), R"({"tx":[],"goals":[]})"},
    {"snapshot_unfolds_payload",
     json::json_text(Snapshot{9, "2024-01-01T00:00:00Z", "manual", {Tx{1, "d", "x", "c", 1.5, "in", 0, 0}}, {}}),
     R"({"id":9,"timestamp":"2024-01-01T00:00:00Z","label":"manual","tx":[{"id":1,"date":"d","desc":"x","category":"c","amount":1.5,"type":"in","account_id":0,"goal_id":0}],"goals":[]})"},
    {"chat_entry", json::json_text(ChatEntry{2, "t", "Frage?", "Antwort."}),
     R"({"id":2,"timestamp":"t","question":"Frage?","answer":"Antwort."})"},
    {"scenario_config_stays_one_string", json::json_text(Scenario{1, "S", R"({"rate":0.5})", "c"}),
     R"({"id":1,"name":"S","config":"{\"rate\":0.5}","created_at":"c"})"},
    {"category_stat", json::json_text(CategoryStat{"Essen", 3, 0, 45.5, ""}),
     R"({"name":"Essen","count":3,"total_in":0.0,"total_out":45.5,"color":""})"},
    {"parsed_row", json::json_text(ParsedRow{"01.02.2024", "REWE", 23.4, "out", "line 4"}),
     R"({"date":"01.02.2024","desc":"REWE","amount":23.4,"type":"out","raw":"line 4"})"},
    {"profile_meta_compact", json::json_text(first_profile()),
     R"({"id":1,"name":"Ich","color":"#4f7cff","image":null,"is_owner":true,"created_at":"2024-05-01T10:00:00+02:00"})"},
    {"largest_profile_id", json::json_text(ProfileMeta{4294967295u, "", "", "img", false, ""}),
     R"({"id":4294967295,"name":"","color":"","image":"img","is_owner":false,"created_at":""})"},
    {"extreme_integers", json::json_text(Tx{INT64_MIN, "", "", "", -0.0, "", INT64_MAX, -1}),
     R"({"id":-9223372036854775808,"date":"","desc":"","category":"","amount":-0.0,"type":"","account_id":9223372036854775807,"goal_id":-1})"},
    {"non_finite_amount_is_null", json::json_text(Tx{0, "", "", "", NAN, "", 0, 0}),
     R"({"id":0,"date":"","desc":"","category":"","amount":null,"type":"","account_id":0,"goal_id":0})"},
    {"desc_escapes", json::json_text(Tx{0, "", "a\"b\\c\nd\te\xC3\xA4\x01/", "", 1e16, "", 0, 0}),
     R"({"id":0,"date":"","desc":"a\"b\\c\nd\te)"
     "\xC3\xA4"
     R"(\u0001/","category":"","amount":1e+16,"type":"","account_id":0,"goal_id":0})"},
    {"empty_list", json::json_text(std::vector<Tx>{}), "[]"},
    {"list_of_two", json::json_text(std::vector<ChatEntry>{{1, "a", "b", "c"}, {2, "d", "e", "f"}}),
     R"([{"id":1,"timestamp":"a","question":"b","answer":"c"},{"id":2,"timestamp":"d","question":"e","answer":"f"}])"},
};

// Value-parameterized fixture: ValuesIn runs MatchesTable once for each kFormCases row.
class CompactForm : public testing::TestWithParam<FormCase> {};
TEST_P(CompactForm, MatchesTable) { EXPECT_EQ(GetParam().text, GetParam().expected); }
// The generator turns each row's name into the test suffix, so names must stay unique and use only
// letters, digits and underscores, as gtest requires for parameter names.
INSTANTIATE_TEST_SUITE_P(All, CompactForm, testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Note{} is default-built, so this shows all thirteen keys are written even when the optional
// links and dates hold nothing.
TEST(CompactForm, NoteAlwaysHasThirteenKeysInFieldOrder) {
  // ordered_json keeps keys in the order they appear in the text, so the collected list is the
  // writer's own order rather than a sorted one.
  auto parsed = nlohmann::ordered_json::parse(json::json_text(Note{}));
  std::vector<std::string> keys;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "kind", "title", "body", "done", "due_date", "due_time", "link_tx_id",
                                            "link_category", "created_at", "updated_at", "remind_minutes",
                                            "remind_dismissed"}));
}

TEST(SnapPayloadJson, IsTheCompactForm) {
  // Goal{} is default-constructed yet writes "goal_type":"save" and null for its optional fields,
  // so those are the Goal type's defaults.
  SnapPayload payload{{Tx{1, "d", "x", "c", 2, "in", 0, 0}}, {Goal{}}};
  EXPECT_EQ(json::json_text(payload),
            R"({"tx":[{"id":1,"date":"d","desc":"x","category":"c","amount":2.0,"type":"in","account_id":0,)"
            R"("goal_id":0}],"goals":[{"id":0,"name":"","target":0.0,"current":0.0,"deadline":"","category":null,)"
            R"("skip_months":null,"goal_type":"save","milestones":null}]})");
  // An empty payload still writes both keys with empty arrays rather than dropping them.
  EXPECT_EQ(json::json_text(SnapPayload{}), R"({"tx":[],"goals":[]})");
}

// Even with no profiles the object is broken over three lines, while the empty array stays on one
// line as [].
TEST(PrettyForm, EmptyProfilesFileIsThreeLines) {
  EXPECT_EQ(json::pretty_json_text(ProfilesFile{}), "{\n  \"profiles\": []\n}");
}

// Each nesting level adds two spaces, a colon is followed by one space, and a closing bracket
// returns to its parent's indentation.
TEST(PrettyForm, ProfilesAtTheirIndentation) {
  ProfilesFile file{{first_profile(), ProfileMeta{2, "Kind", "#ff0000", "data:x", false, "t"}}};
  EXPECT_EQ(json::pretty_json_text(file),
            "{\n"
            "  \"profiles\": [\n"
            "    {\n"
            "      \"id\": 1,\n"
            "      \"name\": \"Ich\",\n"
            "      \"color\": \"#4f7cff\",\n"
            "      \"image\": null,\n"
            "      \"is_owner\": true,\n"
            "      \"created_at\": \"2024-05-01T10:00:00+02:00\"\n"
            "    },\n"
            "    {\n"
            "      \"id\": 2,\n"
            "      \"name\": \"Kind\",\n"
            "      \"color\": \"#ff0000\",\n"
            "      \"image\": \"data:x\",\n"
            "      \"is_owner\": false,\n"
            "      \"created_at\": \"t\"\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(PrettyForm, SameKeysAndValuesAsCompact) {
  std::string pretty;
  json::write_pretty(pretty, first_profile(), 2);
  // The pretty text, parsed and dumped compactly with key order kept, must equal the compact
  // writer's text, so for this record the two forms differ only in whitespace.
  EXPECT_EQ(nlohmann::ordered_json::parse(pretty).dump(), json::json_text(first_profile()));
}

}  // namespace
}  // namespace morvane::store

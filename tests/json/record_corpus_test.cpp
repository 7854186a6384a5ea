// Corpus replay for the record readers: hostile and mutated inputs through the stored-text readers
// and the argument readers. Whatever comes in, a reader ends with the record or with one of its own
// messages (no crash, no hang, no invented text), a stored-text error points inside the text, and a
// record that was read writes and reads back unchanged. Run under MORVANE_SANITIZE for memory faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "json/record_names.h"
#include "json/record_text.h"
#include "json/value_readers.h"
#include "json/value_writer.h"

namespace morvane::store {
namespace {

// Whether `piece` fills a slot of a message form: {n} a decimal integer, {key} a field name,
// {found} the description of a value, {a|b} one of the listed texts.
bool fills(std::string_view slot, std::string_view piece) {
  // Yields the part of `piece` between `head` and `tail`, or nothing when `piece` lacks either end
  // or is too short for both to fit without overlapping; for example head "integer `" and tail "`"
  // give "-3" from "integer `-3`".
  auto between = [&](std::string_view head, std::string_view tail) -> std::optional<std::string_view> {
    if (piece.size() < head.size() + tail.size() || !piece.starts_with(head) || !piece.ends_with(tail)) return {};
    return piece.substr(head.size(), piece.size() - head.size() - tail.size());
  };
  // An empty `s` never qualifies, so a slot can never be filled by zero bytes this way.
  auto all_of = [](std::string_view s, std::string_view set) {
    return !s.empty() && s.find_first_not_of(set) == std::string_view::npos;
  };
  // One optional leading minus and then at least one digit: "-12" and "0" fill {n}, while "-" and
  // "" do not.
  if (slot == "n") return all_of(piece.substr(piece.starts_with('-') ? 1 : 0), "0123456789");
  if (slot == "key") return all_of(piece, "abcdefghijklmnopqrstuvwxyz_");
  // A value description is either one of the fixed words or a kind with its value quoted; the
  // string form accepts any content between the outer quotes, including further quotes.
  if (slot == "found") {
    if (piece == "null" || piece == "sequence" || piece == "map" || piece == "boolean `true`" ||
        piece == "boolean `false`")
      return true;
    if (auto n = between("integer `", "`")) return fills("n", *n);
    if (auto x = between("floating point `", "`")) return all_of(*x, "-+.e0123456789");
    return between("string \"", "\"").has_value();
  }
  // Any other slot is a bar-separated list of literal alternatives, each compared whole; with slot
  // "i64|u32" and piece "u32", "i64" fails at bar 3, then the alternative running from 4 to the
  // end matches.
  for (size_t start = 0;;) {
    size_t bar = std::min(slot.find('|', start), slot.size());
    if (piece == slot.substr(start, bar - start)) return true;
    if (bar == slot.size()) return false;
    start = bar + 1;
  }
}

// Literal text before the first brace must match exactly; the slot is then tried against every
// length of the remaining text, recursing on the rest of the form, so a slot can be followed by
// literal text that also occurs inside it. For example, "missing field `goals`" against "missing
// field `{key}`" fills {key} with "goals", leaving "`" to match "`".
bool matches(std::string_view text, std::string_view form) {
  size_t open = form.find('{');
  if (open == std::string_view::npos) return text == form;
  if (text.substr(0, open) != form.substr(0, open)) return false;
  size_t close = form.find('}', open);
  std::string_view slot = form.substr(open + 1, close - open - 1);
  text.remove_prefix(std::min(open, text.size()));
  // Lengths start at zero so the rest of the form is also tried against the whole remainder;
  // `fills` decides whether an empty piece is allowed.
  for (size_t len = 0; len <= text.size(); ++len)
    if (fills(slot, text.substr(0, len)) && matches(text.substr(len), form.substr(close + 1))) return true;
  return false;
}

// True when `text` fits at least one of the forms.
bool matches_any(std::string_view text, std::initializer_list<std::string_view> forms) {
  return std::any_of(forms.begin(), forms.end(), [&](std::string_view form) { return matches(text, form); });
}

// Every message the stored-text readers may give.
bool known_stored_message(std::string_view message) {
  // Covers syntax errors, which carry no slot, and the typed errors whose wording names the value
  // found and the record or primitive expected.
  return matches_any(message,
                     {"EOF while parsing a value",
                      "EOF while parsing an object",
                      "EOF while parsing a list",
                      "EOF while parsing a string",
                      "expected value",
                      "expected ident",
                      "expected `:`",
                      "expected `,` or `}`",
                      "expected `,` or `]`",
                      "key must be a string",
                      "trailing comma",
                      "trailing characters",
                      "invalid number",
                      "number out of range",
                      "invalid escape",
                      "control character (\\u0000-\\u001F) found while parsing a string",
                      "invalid unicode code point",
                      "lone leading surrogate in hex escape",
                      "unexpected end of hex escape",
                      "invalid type: {found}, expected {i64|u32|f64|a string|a boolean|a sequence|struct SnapPayload|"
                      "struct ProfilesFile|struct Tx|struct Goal|struct ProfileMeta}",
                      "invalid value: integer `{n}`, expected {i64|u32}",
                      "missing field `{key}`",
                      "duplicate field `{key}`",
                      "invalid length {n}, expected struct {SnapPayload|ProfilesFile|Tx|Goal|ProfileMeta} with {n} "
                      "{element|elements}"});
}

// Every detail the argument readers may give.
bool known_arg_detail(std::string_view detail) {
  // Unlike the stored messages, these expect i32 rather than u32, name the argument records, and
  // include the over-long array form.
  return matches_any(detail, {"invalid type: {found}, expected {i64|i32|f64|a string|a boolean|a sequence|"
                              "struct Tx|struct Goal|struct Account|struct Recurring|struct Note}",
                              "invalid value: integer `{n}`, expected {i64|i32}", "missing field `{key}`",
                              "invalid length {n}, expected struct {Tx|Goal|Account|Recurring|Note} with {n} elements",
                              "invalid length {n}, expected fewer elements in array"});
}

// "" when the error is well formed, otherwise what is wrong with it.
std::string check_error(std::string_view text, const json::JsonError& error) {
  // An unknown message fails first; the position is checked only for known ones.
  if (!known_stored_message(error.message)) return "unknown message: " + error.message;
  size_t line_start = 0;
  for (size_t line = 1; line < error.line; ++line) {
    line_start = text.find('\n', line_start);
    // A line number larger than the number of newlines plus one points outside the text.
    if (line_start == std::string_view::npos) return "line beyond the text: " + json::json_error_text(error);
    ++line_start;
  }
  // The line ends at its newline or, for the last line, at the end of the text.
  size_t line_end = std::min(text.find('\n', line_start), text.size());
  if (error.column > line_end - line_start) return "column beyond the line: " + json::json_error_text(error);
  return "";
}

// Reads `text` as stored text; "" when it read and round-trips or failed cleanly.
using StoredCheck = std::function<std::string(std::string_view)>;
// A failed read must carry a well-placed known message; a successful one is written in compact
// form, read again and compared with ==.
const StoredCheck kPayloadCheck = [](std::string_view text) -> std::string {
  auto read = json::read_stored<SnapPayload>(text);
  if (!read.ok()) return check_error(text, read.error());
  auto again = json::read_stored<SnapPayload>(json::json_text(*read));
  return again.ok() && *again == *read ? "" : "payload does not read back as written";
};
// Same round trip as the payload check, but through the pretty writer.
const StoredCheck kProfilesCheck = [](std::string_view text) -> std::string {
  auto read = json::read_stored<ProfilesFile>(text);
  if (!read.ok()) return check_error(text, read.error());
  auto again = json::read_stored<ProfilesFile>(json::pretty_json_text(*read));
  return again.ok() && *again == *read ? "" : "profiles file does not read back as written";
};

// Runs every argument reader on the parsed value; "" when each read or failed with a known detail.
std::string check_args(const nlohmann::json& value) {
  std::vector<CommandError> errors;
  auto keep = [&](const auto& read) {
    if (!read.ok()) errors.push_back(read.error());
  };
  keep(json::read_as<Tx>(value));
  keep(json::read_as<Goal>(value));
  keep(json::read_as<Account>(value));
  keep(json::read_as<Recurring>(value));
  keep(json::read_as<Note>(value));
  keep(json::read_as<std::vector<Tx>>(value));
  keep(json::read_as<std::vector<Recurring>>(value));
  // Reports the first unknown detail in reader order.
  for (const CommandError& error : errors)
    if (!known_arg_detail(error.text)) return "unknown detail: " + error.text;
  return "";
}

// Nests `depth` empty arrays, for example deep(2) is "[[]]", 2 × depth bytes in all.
std::string deep(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Both seeds are plain literals, so adjacent raw literals in the corpus and tests join them at
// compile time.
#define TX_SEED R"({"id":1,"date":"d","desc":"x","category":"c","amount":5,"type":"in"})"
#define PROFILE_SEED R"({"id":1,"name":"n","color":"c","image":null,"is_owner":true,"created_at":"t"})"

struct CorpusCase {
  const char* name;
  // Refers to one of the two namespace-scope checks, whose address the test compares to learn
  // which reader the case targets.
  const StoredCheck& check;
  std::string text;
};

// Inputs that must fail, each with the reason it is hostile.
const CorpusCase kCorpus[] = {
    {"nul_byte_between_tokens", kPayloadCheck, std::string("{\"tx\":[]\0,\"goals\":[]}", 21)},
    {"nul_byte_in_string", kPayloadCheck, std::string("{\"tx\":[{\"date\":\"a\0b\"}]}", 23)},
    {"byte_order_mark_inside", kPayloadCheck, "{\"tx\":[],\xEF\xBB\xBF\"goals\":[]}"},
    {"lone_surrogates", kPayloadCheck, R"({"tx":[{"date":"\udfff\ud800"}]})"},
    {"overlong_utf8_slash", kPayloadCheck, "{\"tx\":[{\"date\":\"\xC0\xAF\"}]}"},
    {"utf8_cut_at_end", kPayloadCheck, "{\"tx\":[{\"date\":\"\xE2\x82"},
    {"escape_cut_at_end", kPayloadCheck, R"({"tx":[{"date":"\u00)"},
    {"backslashes_to_the_end", kPayloadCheck, R"({"tx":[{"date":")" + std::string(9999, '\\')},
    {"huge_exponent", kPayloadCheck, R"({"tx":[{"amount":1e99999999999999999999}]})"},
    {"thousand_digit_integer_id", kPayloadCheck, R"({"tx":[{"id":)" + std::string(1000, '9') + "}]}"},
    {"deep_array_in_known_field", kPayloadCheck, R"({"tx":[{"date":)" + deep(100'000) + "}]}"},
    {"deep_array_as_list_element", kPayloadCheck, R"({"tx":[)" + deep(100'000) + "]}"},
    {"deep_unclosed_in_unknown_key", kPayloadCheck, R"({"x":)" + std::string(100'000, '[')},
    {"deep_objects_unclosed", kPayloadCheck,
     [] {
       // Opens 50,000 objects, each with a key, and never closes them, so the reader reaches EOF
       // at full depth.
       std::string text = R"({"x":)";
       for (int i = 0; i < 50'000; ++i) text += R"({"a":)";
       return text;
     }()},
    {"many_unknown_keys_then_cut", kPayloadCheck,
     [] {
       // Ten thousand repeated unknown keys, each of which must be skipped, then EOF right after a
       // comma.
       std::string text = "{";
       for (int i = 0; i < 10'000; ++i) text += R"("k":0,)";
       return text;
     }()},
    {"record_list_cut_after_comma", kPayloadCheck, R"({"tx":[)" TX_SEED ","},
    {"second_document", kPayloadCheck, R"({"tx":[],"goals":[]}{"tx":[],"goals":[]})"},
    {"only_white_space_and_lines", kPayloadCheck, "\n\n\r\n \t"},
    {"control_character_in_key", kProfilesCheck,
     "{\"pro\x01"
     "files\":[]}"},
    {"profile_id_beyond_64_bits", kProfilesCheck, R"({"profiles":[{"id":1)" + std::string(30, '0') + "}]}"},
    {"profile_as_deep_array", kProfilesCheck, R"({"profiles":[)" + deep(50'000) + "]}"},
    {"profiles_cut_inside_pretty_form", kProfilesCheck, "{\n  \"profiles\": [\n    {\n      \"id\": 1,\n"},
    {"profiles_twice_after_unknown", kProfilesCheck, R"({"profiles":[],"x":[[{}]],"profiles":[)" PROFILE_SEED "]}"},
};

class StoredCorpus : public testing::TestWithParam<CorpusCase> {};
// Each case goes through both readers: the targeted reader must fail, and both checks must come
// back empty, so the other reader may succeed only if it also round-trips.
TEST_P(StoredCorpus, FailsCleanly) {
  const std::string& text = GetParam().text;
  auto payload = json::read_stored<SnapPayload>(text);
  auto profiles = json::read_stored<ProfilesFile>(text);
  // Address comparison: `check` is bound by reference to kPayloadCheck or kProfilesCheck.
  EXPECT_FALSE(&GetParam().check == &kPayloadCheck ? payload.ok() : profiles.ok());
  EXPECT_EQ(kPayloadCheck(text), "");
  EXPECT_EQ(kProfilesCheck(text), "");
}
// Test names come from the case names, which use only letters and underscores.
INSTANTIATE_TEST_SUITE_P(All, StoredCorpus, testing::ValuesIn(kCorpus),
                         [](const auto& info) { return std::string(info.param.name); });

// Every text one edit away from `seed`: each prefix, and each byte deleted, replaced or preceded
// by one of a few bytes that JSON gives meaning to (or that break UTF-8).
std::vector<std::string> one_edit_away(const std::string& seed) {
  // The explicit \0 is one of the edit bytes, and subtracting 1 from sizeof drops only the
  // literal's terminator.
  static constexpr char kByteList[] = "{}[],:\"\\ \n0-.e1tnx\x7f\xC3\xFF\0";
  static const std::string kBytes(kByteList, sizeof kByteList - 1);
  std::vector<std::string> out;
  // Runs through i == size so the full seed and insertions after its last byte are included.
  for (size_t i = 0; i <= seed.size(); ++i) {
    out.push_back(seed.substr(0, i));
    for (char b : kBytes) out.push_back(seed.substr(0, i) + b + seed.substr(i));
    // Past the last byte there is nothing to delete or replace.
    if (i == seed.size()) break;
    out.push_back(seed.substr(0, i) + seed.substr(i + 1));
    for (char b : kBytes) out.push_back(seed.substr(0, i) + b + seed.substr(i + 1));
  }
  return out;
}

TEST(StoredCorpus, EveryOneByteEditOfAPayloadReadsOrFailsCleanly) {
  // Mixes object and array forms of Tx and Goal, escapes, a surrogate pair, an unknown key holding
  // nested values and edge numbers, so edits reach many reader paths.
  const std::string seed =
      R"({"tx":[)" TX_SEED R"(,[2,"d","a\"\u00e4\n","c",-1.5e-7,"out",3]],"x":{"y":[null,true,false,"\ud83d\ude00"]},)"
      R"("goals":[{"id":3,"name":"G","target":1e16,"current":-0.0,"deadline":"d","category":null,"goal_type":"s"},)"
      R"([4,"G",1,0,"d"]]})";
  // The unedited seed must read and round-trip, so each edit starts from a valid text.
  ASSERT_EQ(kPayloadCheck(seed), "");
  for (const std::string& text : one_edit_away(seed)) ASSERT_EQ(kPayloadCheck(text), "") << text;
}

TEST(StoredCorpus, EveryOneByteEditOfAProfilesFileReadsOrFailsCleanly) {
  // The seed comes from the pretty writer, with one profile whose image is absent and one whose
  // image is set.
  const std::string seed = json::pretty_json_text(ProfilesFile{
      {ProfileMeta{1, "Ich", "#4f7cff", std::nullopt, true, "t"}, ProfileMeta{2, "K", "c", "i", false, "u"}}});
  ASSERT_EQ(kProfilesCheck(seed), "");
  for (const std::string& text : one_edit_away(seed)) ASSERT_EQ(kProfilesCheck(text), "") << text;
}

TEST(ArgCorpus, EveryOneByteEditOfAnArgumentReadsOrFailsCleanly) {
  const std::string seeds[] = {
      TX_SEED,
      R"([[1,"d","x","c",5,"in",2,3],{"id":-9223372036854775808,"goal_id":9223372036854775808}])",
      R"({"desc_pattern":"N","category":"c","avg_amount":1,"type":"out","interval_days":2147483647,)"
      R"("last_seen":"a","next_expected":"b","confidence":0.5,"active":true,"paused_until":null})",
      R"([1,"todo","T","B",false,null,"08:00",7,null,"c","u",-15,true])",
      R"([0,"d","x","c",5,"t",0,0,1])",
      R"({"name":"G","target":1,"current":0,"deadline":"d","is_default":false,"remind_minutes":1})",
  };
  size_t parsed = 0;
  for (const std::string& seed : seeds) {
    for (const std::string& text : one_edit_away(seed)) {
      // The argument readers take a parsed value, so texts the non-throwing parser discards never
      // reach them.
      auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
      if (value.is_discarded()) continue;
      ++parsed;
      ASSERT_EQ(check_args(value), "") << text;
    }
  }
  // Guards against a sweep that passes only because the parser rejected nearly every edit.
  EXPECT_GT(parsed, 1000u);  // the sweep must reach the readers, not only the parser
}

TEST(ArgCorpus, DeepValuesReadOrFailCleanly) {
  // Ten thousand levels under an unknown key, under a known text field, inside a list, and bare.
  for (const std::string& text :
       {R"({"x":)" + deep(10'000) + "}", R"({"date":)" + deep(10'000) + "}", "[" + deep(10'000) + "]", deep(10'000)}) {
    EXPECT_EQ(check_args(nlohmann::json::parse(text)), "");
  }
}

}  // namespace
}  // namespace morvane::store

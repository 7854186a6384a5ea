/*
 * Tests parse_input_line, which turns one console line into nothing for a blank line, or into a
 * CommandLine, a ControlLine or a MalformedLine, and the helpers that build reply lines. Ids are
 * kept as their JSON text, and a MalformedLine reports "null" as its id until a valid integer id
 * has been read. The line is validated by its own reader, which must refuse exactly what
 * nlohmann::json::accept refuses, while command arguments stay raw text until they are read. The
 * output helpers splice the given text into the reply lines without re-encoding it.
 */
#include "framework/console_protocol.h"

#include <gtest/gtest.h>

namespace morvane::framework::console {
namespace {

struct MalformedCase {
  const char* name;
  const char* line;
  const char* id;
  const char* error;
};
// The id is checked first: once a valid integer id is found, every later error reports it, while a
// fractional 1.0 or a quoted "1" still counts as no id.
const MalformedCase kMalformed[] = {
    {"not_json", "{\"id\":1,", "null", "malformed line: not valid JSON"},
    {"invalid_utf8_in_string", "{\"id\":1,\"cmd\":\"a\xff\"}", "null", "malformed line: not valid JSON"},
    {"array", "[1,2]", "null", "malformed line: expected a JSON object"},
    {"bare_number", "7", "null", "malformed line: expected a JSON object"},
    {"no_id", "{\"cmd\":\"x\"}", "null", "malformed line: `id` must be an integer"},
    {"fraction_id", "{\"id\":1.0,\"cmd\":\"x\"}", "null", "malformed line: `id` must be an integer"},
    {"string_id", "{\"id\":\"1\",\"cmd\":\"x\"}", "null", "malformed line: `id` must be an integer"},
    {"neither_cmd_nor_host", "{\"id\":3}", "3", "malformed line: expected exactly one of `cmd` and `host`"},
    {"both_cmd_and_host", "{\"id\":3,\"cmd\":\"x\",\"host\":\"tray-show\"}", "3",
     "malformed line: expected exactly one of `cmd` and `host`"},
    {"cmd_not_string", "{\"id\":4,\"cmd\":5}", "4", "malformed line: `cmd` must be a string"},
    {"host_not_string", "{\"id\":4,\"host\":null}", "4", "malformed line: `host` must be a string"},
    {"unknown_control", "{\"id\":-2,\"host\":\"tray-dance\"}", "-2",
     "malformed line: unknown host control \"tray-dance\""},
    {"args_and_bytes", "{\"id\":5,\"cmd\":\"x\",\"args\":{},\"bytes\":[]}", "5",
     "malformed line: `args` and `bytes` exclude each other"},
    {"byte_out_of_range", "{\"id\":6,\"cmd\":\"x\",\"bytes\":[1,256]}", "6",
     "malformed line: `bytes` must be an array of integers from 0 to 255"},
    {"negative_byte", "{\"id\":6,\"cmd\":\"x\",\"bytes\":[-1]}", "6",
     "malformed line: `bytes` must be an array of integers from 0 to 255"},
};
class Malformed : public testing::TestWithParam<MalformedCase> {};
TEST_P(Malformed, ReportsIdAndReason) {
  auto parsed = parse_input_line(GetParam().line);
  ASSERT_TRUE(parsed.has_value());
  // get_if yields nullptr when the parse produced a different alternative, so the ASSERT catches a
  // line that was wrongly accepted.
  const auto* bad = std::get_if<MalformedLine>(&*parsed);
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->id, GetParam().id);
  EXPECT_EQ(bad->error, GetParam().error);
}
INSTANTIATE_TEST_SUITE_P(All, Malformed, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// The JSON reader would stop at a NUL and run the command before it: the whole line is refused.
TEST(ParseInputLine, ANulAnywhereRefusesTheLine) {
  using namespace std::string_literals;
  // The rows are a NUL between two commands, a NUL alone, a NUL amid whitespace that would
  // otherwise count as a blank line, and a NUL inside a string.
  for (const std::string& line :
       {"{\"id\":1,\"cmd\":\"x\"}\0{\"id\":2,\"cmd\":\"y\"}"s, "\0"s, "  \0 "s, "{\"id\":1,\"cmd\":\"x\0y\"}"s}) {
    auto parsed = parse_input_line(line);
    ASSERT_TRUE(parsed.has_value());
    const auto* bad = std::get_if<MalformedLine>(&*parsed);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->id, "null");
    EXPECT_EQ(bad->error, "malformed line: the line holds a NUL byte");
  }
}

TEST(ParseInputLine, BlankLinesAreSkipped) {
  // A line that is empty or holds only spaces, tabs and CRs gives no result and therefore no
  // reply.
  EXPECT_FALSE(parse_input_line("").has_value());
  EXPECT_FALSE(parse_input_line("  \t\r").has_value());
}

TEST(ParseInputLine, CommandKeepsIdTextAndArgumentsAsGiven) {
  // Member order is free; the id 18446744073709551615, the largest unsigned 64-bit value, is kept
  // as text, and 12.50 stays a float while 7 stays an integer.
  auto parsed = parse_input_line(R"({"args":{"tx":{"amount":12.50,"id":7}},"cmd":"add_tx","id":18446744073709551615})");
  const auto& line = std::get<CommandLine>(*parsed);
  EXPECT_EQ(line.id, "18446744073709551615");
  EXPECT_EQ(line.command, "add_tx");
  EXPECT_FALSE(line.payload.is_raw_bytes);
  EXPECT_TRUE(line.payload.json()["tx"]["id"].is_number_integer());
  EXPECT_TRUE(line.payload.json()["tx"]["amount"].is_number_float());
}

TEST(ParseInputLine, MissingArgsIsAnEmptyObjectAndOtherValuesPassThrough) {
  // Without args the payload reads as an empty object.
  EXPECT_EQ(std::get<CommandLine>(*parse_input_line(R"({"id":1,"cmd":"db_status"})")).payload.json(),
            nlohmann::json::object());
  // The command's own argument reading decides what a non-object payload means.
  EXPECT_EQ(std::get<CommandLine>(*parse_input_line(R"({"id":1,"cmd":"x","args":[1]})")).payload.json(),
            nlohmann::json::array({1}));
}

TEST(ParseInputLine, BytesMakeARawPayload) {
  // A bytes array gives a raw payload; 0 and 255 are the two ends of the allowed range.
  auto parsed = parse_input_line(R"({"id":2,"cmd":"x","bytes":[0,10,255]})");
  const auto& line = std::get<CommandLine>(*parsed);
  EXPECT_TRUE(line.payload.is_raw_bytes);
  EXPECT_EQ(line.payload.bytes, (std::vector<uint8_t>{0, 10, 255}));
}

// The line is checked by a reader of its own and parsed only in part: it must refuse exactly the
// texts the JSON parser refuses, wherever in the line they stand.
TEST(ParseInputLine, RefusesWhatTheJsonParserRefuses) {
  // The list mixes texts the JSON parser accepts and texts it refuses; the expected outcome is
  // never written down but always taken from nlohmann::json::accept.
  const char* values[] = {
      "1",
      "-0",
      "0.5e-3",
      "1E+2",
      "-",
      "01",
      "1.",
      ".5",
      "1e",
      "1e+",
      "+1",
      "0x1",
      "1e400",
      "-1e400",
      "1e-400",
      "4.9e-324",
      "18446744073709551616",
      "-9223372036854775809",
      "123456789012345678901234567890",
      "\"\\u00e4\\ud83d\\ude00\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\\ud800\\u0041\"",
      "\"\\u12\"",
      "\"\\x\"",
      "\"\\/\"",
      "\"\x7f\"",
      "\"\x01\"",
      "\"\t\"",
      "\"\xc3\xa4\"",
      "\"\xc3\"",
      "\"\xc0\x80\"",
      "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xf0\x9f\x98\x80\"",
      "\"\xe2\x82\"",
      "true",
      "tru",
      "nul",
      "False",
      "[1,]",
      "[,1]",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{1:2}",
      "[[[[[]]]]]",
      "[1 2]",
      "{\"a\":{\"b\":[{\"c\":null}]}}",
      "{\"a\":1,\"a\":2}",
      " [ 1 , 2 ] ",
      "\"a\nb\"",
      "[1]]",
      "{}}",
  };
  for (const char* value : values) {
    // Each value is tried as args, as the first member, and as an unrelated member, so even
    // ignored members must be validated in full.
    for (const std::string& line : {std::string(R"({"id":1,"cmd":"x","args":)") + value + "}",
                                    std::string(R"({"args":)") + value + R"(,"id":1,"cmd":"x"})",
                                    std::string(R"({"id":1,"cmd":"x","other":)") + value + "}"}) {
      auto parsed = parse_input_line(line);
      ASSERT_TRUE(parsed.has_value()) << line;
      const auto* bad = std::get_if<MalformedLine>(&*parsed);
      const bool refused = bad != nullptr && bad->error == "malformed line: not valid JSON";
      // A line counts as refused only with the "not valid JSON" error, and that must happen
      // exactly when the parser rejects the whole line.
      EXPECT_EQ(refused, !nlohmann::json::accept(line)) << line;
    }
  }
  // A byte order mark is passed over only at the start of a line; the same bytes at the end make
  // the line malformed.
  EXPECT_FALSE(std::holds_alternative<MalformedLine>(*parse_input_line("\xEF\xBB\xBF{\"id\":1,\"cmd\":\"x\"}")))
      << "a byte order mark before the line is passed over, as the JSON parser does";
  EXPECT_TRUE(std::holds_alternative<MalformedLine>(*parse_input_line("{\"id\":1,\"cmd\":\"x\"}\xEF\xBB\xBF")));
}

TEST(ParseInputLine, RepeatedMembersTakeTheLast) {
  // For id, cmd and args alike, the last occurrence wins.
  auto parsed = parse_input_line(R"({"id":1,"cmd":"a","args":{"x":1},"cmd":"b","id":2,"args":[3]})");
  const auto& line = std::get<CommandLine>(*parsed);
  EXPECT_EQ(line.id, "2");
  EXPECT_EQ(line.command, "b");
  EXPECT_EQ(line.payload.json(), nlohmann::json::array({3}));
}

TEST(ParseInputLine, ArgumentsStayTextUntilRead) {
  // text() keeps the args text as written, inner spaces and 2.50 included, but without the spaces
  // around it; json() parses that text on demand.
  auto parsed = parse_input_line(R"({"id":1,"cmd":"x","args": {"list" : [1, 2.50]} })");
  const auto& line = std::get<CommandLine>(*parsed);
  ASSERT_NE(line.payload.text(), nullptr);
  EXPECT_EQ(*line.payload.text(), R"({"list" : [1, 2.50]})");
  EXPECT_EQ(line.payload.json(), nlohmann::json::parse(R"({"list":[1,2.5]})"));
  auto without = parse_input_line(R"({"id":1,"cmd":"x"})");
  // With no args, text() is null even though json() reads as an empty object.
  EXPECT_EQ(std::get<CommandLine>(*without).payload.text(), nullptr);
}

TEST(ParseInputLine, CommandNameIsKeptExactly) {
  // The name is neither trimmed nor case-folded, which is why "ECHO" is not found by the host.
  EXPECT_EQ(std::get<CommandLine>(*parse_input_line(R"({"id":1,"cmd":"Add_tx "})")).command, "Add_tx ");
}

TEST(ParseInputLine, HostControls) {
  // Each of the four control names maps to its own HostControl value.
  const std::pair<const char*, HostControl> cases[] = {{"close-window", HostControl::kCloseWindow},
                                                       {"tray-show", HostControl::kTrayShow},
                                                       {"tray-quit", HostControl::kTrayQuit},
                                                       {"tray-click", HostControl::kTrayClick}};
  for (const auto& [name, control] : cases) {
    auto parsed = parse_input_line(std::string(R"({"id":9,"host":")") + name + "\"}");
    const auto& line = std::get<ControlLine>(*parsed);
    EXPECT_EQ(line.id, "9") << name;
    EXPECT_EQ(line.control, control) << name;
  }
}

TEST(OutputLines, SpliceTextUnchanged) {
  // ok_line keeps key order and 100.0 exactly as given. ok_head is the prefix, so appending the
  // value and a closing brace builds the same line. err_line takes an already encoded JSON string.
  // event_line escapes the event name (a"b becomes a\"b) but splices the payload unchanged.
  EXPECT_EQ(ok_line("3", R"({"z":1,"a":100.0})"), R"({"id":3,"ok":{"z":1,"a":100.0}})");
  EXPECT_EQ(ok_head("3") + "[1]}", ok_line("3", "[1]"));
  EXPECT_EQ(err_line("4", R"("Falsches Passwort.")"), R"({"id":4,"err":"Falsches Passwort."})");
  EXPECT_EQ(event_line("update-progress", R"({"downloaded":5})"),
            R"({"event":"update-progress","payload":{"downloaded":5}})");
  EXPECT_EQ(event_line("a\"b", "null"), R"({"event":"a\"b","payload":null})");
}

}  // namespace
}  // namespace morvane::framework::console

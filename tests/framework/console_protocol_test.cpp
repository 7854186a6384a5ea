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
  EXPECT_FALSE(parse_input_line("").has_value());
  EXPECT_FALSE(parse_input_line("  \t\r").has_value());
}

TEST(ParseInputLine, CommandKeepsIdTextAndArgumentsAsGiven) {
  auto parsed = parse_input_line(R"({"args":{"tx":{"amount":12.50,"id":7}},"cmd":"add_tx","id":18446744073709551615})");
  const auto& line = std::get<CommandLine>(*parsed);
  EXPECT_EQ(line.id, "18446744073709551615");
  EXPECT_EQ(line.command, "add_tx");
  EXPECT_FALSE(line.payload.is_raw_bytes);
  EXPECT_TRUE(line.payload.json["tx"]["id"].is_number_integer());
  EXPECT_TRUE(line.payload.json["tx"]["amount"].is_number_float());
}

TEST(ParseInputLine, MissingArgsIsAnEmptyObjectAndOtherValuesPassThrough) {
  EXPECT_EQ(std::get<CommandLine>(*parse_input_line(R"({"id":1,"cmd":"db_status"})")).payload.json,
            nlohmann::json::object());
  // The command's own argument reading decides what a non-object payload means.
  EXPECT_EQ(std::get<CommandLine>(*parse_input_line(R"({"id":1,"cmd":"x","args":[1]})")).payload.json,
            nlohmann::json::array({1}));
}

TEST(ParseInputLine, BytesMakeARawPayload) {
  auto parsed = parse_input_line(R"({"id":2,"cmd":"x","bytes":[0,10,255]})");
  const auto& line = std::get<CommandLine>(*parsed);
  EXPECT_TRUE(line.payload.is_raw_bytes);
  EXPECT_EQ(line.payload.bytes, (std::vector<uint8_t>{0, 10, 255}));
}

TEST(ParseInputLine, CommandNameIsKeptExactly) {
  EXPECT_EQ(std::get<CommandLine>(*parse_input_line(R"({"id":1,"cmd":"Add_tx "})")).command, "Add_tx ");
}

TEST(ParseInputLine, HostControls) {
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
  EXPECT_EQ(ok_line("3", R"({"z":1,"a":100.0})"), R"({"id":3,"ok":{"z":1,"a":100.0}})");
  EXPECT_EQ(err_line("4", R"("Falsches Passwort.")"), R"({"id":4,"err":"Falsches Passwort."})");
  EXPECT_EQ(event_line("update-progress", R"({"downloaded":5})"),
            R"({"event":"update-progress","payload":{"downloaded":5}})");
  EXPECT_EQ(event_line("a\"b", "null"), R"({"event":"a\"b","payload":null})");
}

}  // namespace
}  // namespace morvane::framework::console

// A JSON value nested a hundred thousand levels deep goes through the command plumbing (argument
// reader, body, reply writer) without recursion: copied and written with stacks of their own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/command.h"
#include "commands/fake_app.h"

namespace morvane::commands {
namespace {

constexpr size_t kDepth = 100'000;

Result<nlohmann::json> echo(nlohmann::json value) { return value; }
Result<std::vector<nlohmann::json>> echo_list(std::vector<nlohmann::json> values) { return values; }

std::string nested(size_t depth, const std::string& inner) {
  std::string text;
  text.reserve(2 * depth + inner.size());
  for (size_t i = 0; i < depth; ++i) text += i % 2 ? "[" : "{\"k\":";
  text += inner;
  for (size_t i = depth; i-- > 0;) text += i % 2 ? "]" : "}";
  return text;
}

// Serves `command` with `payload` through the wrapper; the one answer.
template <CommandWrapper Serve>
testing_app::RecordingSink::Answer serve(const std::string& payload_text) {
  testing_app::FakeApp app;
  auto sink = std::make_shared<testing_app::RecordingSink>();
  framework::Payload payload;
  payload.set_json(nlohmann::json::parse(payload_text));
  framework::Invocation invocation("echo", std::move(payload), sink, &app);
  Serve(invocation);
  if (sink->answers.size() != 1) return {false, "<" + std::to_string(sink->answers.size()) + " answers>"};
  return sink->answers.front();
}

TEST(DeepValue, ReadCopiedAndWrittenThroughAWrapper) {
  const std::string value = nested(kDepth, "[1,\"x\",null]");
  auto answer = serve<plain_command<&echo, "value">>("{\"value\":" + value + "}");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.text, value);
}

TEST(DeepValue, ListElementsToo) {
  const std::string value = "[" + nested(kDepth, "2.5") + ",{}]";
  auto answer = serve<plain_command<&echo_list, "items">>("{\"items\":" + value + "}");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.text, value);
}

}  // namespace
}  // namespace morvane::commands

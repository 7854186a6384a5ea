/*
 * These tests check how reply and json::json_text turn command results into JSON text: scalars,
 * optionals, byte vectors, nlohmann values with their keys sorted, and records that keep their
 * field order. A failure becomes its error message as a JSON string. When the sink supplies
 * reply_head, the value is written after that head into one buffer handed to resolve_written. A
 * streamed value such as Counted is written element by element, and a failure midway writes
 * nothing and rejects instead.
 */
#include "commands/reply.h"

#include <gtest/gtest.h>

#include "commands/fake_app.h"
#include "finance/records.h"
#include "store/backups.h"
#include "store/db_state.h"
#include "store/records.h"
#include "support/temp_dir.h"

namespace morvane::commands {
namespace {

TEST(ReplyText, ValuesTakeTheirJsonForms) {
  // An empty optional becomes null, and a quote and a newline are escaped as \" and \n.
  EXPECT_EQ(json::json_text(std::optional<std::string>{}), "null");
  EXPECT_EQ(json::json_text(std::optional<std::string>{"k\"1\n"}), R"("k\"1\n")");
  // Non-ASCII text passes through as UTF-8 without escapes.
  EXPECT_EQ(json::json_text(std::string("ä€")), "\"ä€\"");
  // Byte vectors become arrays of numbers, never strings.
  EXPECT_EQ(json::json_text(std::vector<uint8_t>{}), "[]");
  EXPECT_EQ(json::json_text(std::vector<uint8_t>{0, 10, 255}), "[0,10,255]");
  EXPECT_EQ(json::json_text(uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(json::json_text(int64_t{-3}), "-3");
  // A double keeps its fractional part, so 300.0 stays apart from the integer 300.
  EXPECT_EQ(json::json_text(300.0), "300.0");
  EXPECT_EQ(json::json_text(true), "true");
  // Keys of nlohmann objects come out sorted at every level: a before b, and y before z.
  EXPECT_EQ(json::json_text(nlohmann::json::parse(R"({"b":1,"a":{"z":null,"y":[2.5]}})")),
            R"({"a":{"y":[2.5],"z":null},"b":1})");
}

TEST(ReplyText, RecordsAndBackupListKeepTheirFieldOrder) {
  store::ProfileMeta meta{.id = 1,
                          .name = "Anna",
                          .color = "#fff",
                          .image = std::nullopt,
                          .is_owner = true,
                          .created_at = "2024-01-02T03:04:05+01:00"};
  // Record fields keep their declaration order rather than being sorted, and an absent image is
  // written as null.
  EXPECT_EQ(
      json::json_text(std::vector<store::ProfileMeta>{meta}),
      R"([{"id":1,"name":"Anna","color":"#fff","image":null,"is_owner":true,"created_at":"2024-01-02T03:04:05+01:00"}])");
  EXPECT_EQ(json::json_text(std::vector<store::BackupEntry>{{"Morvane-backup-x.sqlite", 5, 7}}),
            R"([{"filename":"Morvane-backup-x.sqlite","modified":5,"size":7}])");
}

TEST(Reply, FailureIsTheErrorTextAsAJsonString) {
  testing_app::Call call;
  framework::Invocation invocation("c", framework::Payload{}, call.sink, nullptr);
  // The quotes inside the error message are escaped in the resulting JSON string.
  reply(invocation, Result<std::string>(CommandError{"Falsches \"Passwort\"."}));
  EXPECT_EQ(call.answer().text, R"("Falsches \"Passwort\".")");
}

TEST(Reply, NoValueIsNull) {
  testing_app::Call call;
  framework::Invocation invocation("c", framework::Payload{}, call.sink, nullptr);
  reply(invocation, success());
  EXPECT_EQ(call.ok(), "null");
}

// A host that puts a head before the value, as the console puts {"id":N,"ok":.
class HeadSink : public testing_app::RecordingSink {
 public:
  // A non-empty head makes reply write the head and the value into one buffer for resolve_written
  // instead of calling resolve, which is why the tests expect answers to stay empty.
  std::string reply_head() const override { return "HEAD:"; }
  void resolve_written(std::string buffer) override { written.push_back(std::move(buffer)); }
  std::vector<std::string> written;
};

// Elements handed out one by one, failing after `fail_after` of them when that is set.
struct Counted {
  using value_type = int64_t;
  int64_t count = 0;
  std::optional<int64_t> fail_after;
  // Announces the element count ahead of the stream.
  std::optional<size_t> expected_count() const { return static_cast<size_t>(count); }
  template <class Visit>
  Result<void> for_each(Visit&& visit) {
    for (int64_t i = 0; i < count; ++i) {
      if (fail_after && i == *fail_after) return CommandError{"database disk image is malformed"};
      visit(i);
    }
    return success();
  }
};

TEST(Reply, TheValueIsWrittenBehindTheHostsHead) {
  auto sink = std::make_shared<HeadSink>();
  framework::Invocation invocation("c", framework::Payload{}, sink, nullptr);
  reply(invocation, Result<std::vector<std::string>>(std::vector<std::string>{"a", "b\n"}));
  ASSERT_EQ(sink->written.size(), 1u);
  EXPECT_EQ(sink->written[0], R"(HEAD:["a","b\n"])");
  EXPECT_TRUE(sink->answers.empty());
}

TEST(Reply, AStreamIsWrittenAsTheListItHandsOut) {
  // For each count, the streamed output must equal json_text of the plain vector 0..count-1 placed
  // after the head.
  for (int64_t count : {0, 1, 64, 65, 1000}) {
    auto sink = std::make_shared<HeadSink>();
    framework::Invocation invocation("c", framework::Payload{}, sink, nullptr);
    reply(invocation, Result<Counted>(Counted{count, std::nullopt}));
    std::vector<int64_t> all(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) all[static_cast<size_t>(i)] = i;
    ASSERT_EQ(sink->written.size(), 1u);
    EXPECT_EQ(sink->written[0], "HEAD:" + json::json_text(all)) << count;
  }
}

TEST(Reply, AStreamThatFailsOnTheWayRejectsWithItsError) {
  auto sink = std::make_shared<HeadSink>();
  framework::Invocation invocation("c", framework::Payload{}, sink, nullptr);
  // After the failure at element 100, no buffer reaches resolve_written, and a single rejection
  // carries the stream's error as a JSON string.
  reply(invocation, Result<Counted>(Counted{500, 100}));
  EXPECT_TRUE(sink->written.empty());
  ASSERT_EQ(sink->answers.size(), 1u);
  EXPECT_FALSE(sink->answers[0].ok);
  EXPECT_EQ(sink->answers[0].text, R"("database disk image is malformed")");
}

TEST(Reply, BodyErrorArrivesUnchangedThroughTheDispatcher) {
  testing_support::TempDir dir;
  testing_app::FakeApp app;
  app.state().manage(std::make_unique<store::DbState>(dir / "finanz.sqlite"));
  // The body's error text, store::kLockedText, must arrive through the dispatcher and reply
  // without any wrapping.
  EXPECT_EQ(testing_app::call_command(app, "get_setting", R"({"key":"theme"})").error(), store::kLockedText);
}

}  // namespace
}  // namespace morvane::commands

/*
 * Tests chat history on a freshly created schema in a temporary folder. chat_save stamps each
 * entry from the fixed clock and returns it with its id. chat_get_all lists at most 100 entries,
 * newest first. chat_clear empties the list, but ids keep counting afterwards.
 */
#include "assistant/chat.h"

#include <gtest/gtest.h>

#include "store/schema.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace morvane::assistant {
namespace {

using namespace std::chrono;

class Chat : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = store::Connection::open(dir_ / "finanz.sqlite");
    ASSERT_TRUE(opened.ok());
    conn_.emplace(std::move(opened).value());
    // The chat functions need the tables that the schema batch creates, so every test starts from
    // a newly built schema.
    ASSERT_TRUE(store::run_schema_batch(*conn_).ok());
  }
  void TearDown() override { testing_support::release_clock(); }

  testing_support::TempDir dir_;
  std::optional<store::Connection> conn_;
};

TEST_F(Chat, SaveListAndClear) {
  MORVANE_FIX_CLOCK(store::TimePoint(seconds(1710511509)));
  auto first = chat_save(*conn_, "", "");
  ASSERT_TRUE(first.ok()) << first.error().text;
  EXPECT_EQ(*first, (ChatEntry{1, "2024-03-15T14:05:09+00:00", "", ""}));
  // 101 saves in all: the list keeps only the newest 100, so id 101 comes first and id 1 drops
  // out.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(chat_save(*conn_, " q" + std::to_string(i), "a\n").ok());

  auto listed = chat_get_all(*conn_);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 100u);
  EXPECT_EQ(listed->front(), (ChatEntry{101, "2024-03-15T14:05:09+00:00", " q99", "a\n"}));
  EXPECT_EQ(listed->back().id, 2);  // the first exchange is stored but not listed

  ASSERT_TRUE(chat_clear(*conn_).ok());
  EXPECT_TRUE(chat_get_all(*conn_)->empty());
  EXPECT_EQ(chat_save(*conn_, "q", "a")->id, 102);  // ids are never reused
}

}  // namespace
}  // namespace morvane::assistant

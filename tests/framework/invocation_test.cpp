/*
 * Tests for Invocation, the one-shot answer to a command. Each test builds an Invocation against a
 * RecordingSink and then checks the exact answers the sink got. The cases cover these rules: only
 * the first answer reaches the sink, and error text arrives as a quoted JSON string. An invocation
 * dropped without an answer rejects, while a moved-from or released one sends nothing. Resolves
 * racing from several threads still give exactly one answer.
 */
#include "framework/invocation.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace morvane::framework {
namespace {

// Each answer is kept with an "ok " or "err " prefix, so a whole sequence of answers can be
// compared as one vector; the mutex is needed because the racing test answers from eight threads
// at once.
struct RecordingSink : ReplySink {
  std::mutex mutex;
  std::vector<std::string> answers;
  void resolve(std::string text) override {
    std::lock_guard<std::mutex> lock(mutex);
    answers.push_back("ok " + text);
  }
  void reject(std::string text) override {
    std::lock_guard<std::mutex> lock(mutex);
    answers.push_back("err " + text);
  }
};

TEST(Invocation, OnlyTheFirstAnswerCounts) {
  auto sink = std::make_shared<RecordingSink>();
  {
    // The inner scope runs the destructor before the check, which also proves that dropping an
    // invocation that was already answered adds no rejection.
    Invocation inv("db_lock", Payload{}, sink, nullptr);
    inv.resolve("true");
    inv.reject("late");
    inv.resolve("false");
    EXPECT_TRUE(inv.answered());
  }
  EXPECT_EQ(sink->answers, (std::vector<std::string>{"ok true"}));
}

TEST(Invocation, ErrorTextIsSentAsAJsonString) {
  auto sink = std::make_shared<RecordingSink>();
  // The temporary dies at the end of this statement; the expected text shows the inner quotes
  // escaped as \" inside a JSON string.
  Invocation("x", Payload{}, sink, nullptr).reject("Name darf nicht \"leer\" sein.");
  EXPECT_EQ(sink->answers, (std::vector<std::string>{R"(err "Name darf nicht \"leer\" sein.")"}));
}

TEST(Invocation, DroppedUnansweredRejectsSoTheCallNeverHangs) {
  auto sink = std::make_shared<RecordingSink>();
  { Invocation inv("pdf_parse", Payload{}, sink, nullptr); }
  EXPECT_EQ(sink->answers, (std::vector<std::string>{"err \"command `pdf_parse` ended without a reply\""}));
}

TEST(Invocation, MovedFromAndReleasedInvocationsSayNothing) {
  auto sink = std::make_shared<RecordingSink>();
  {
    Invocation inv("x", Payload{}, sink, nullptr);
    // After the move only `moved` has a reply to give, and release_unanswered keeps its destructor
    // from rejecting, so neither destruction reaches the sink.
    Invocation moved = std::move(inv);
    moved.release_unanswered();
  }
  EXPECT_TRUE(sink->answers.empty());
}

TEST(Invocation, RacingAnswersFromManyThreadsGiveExactlyOne) {
  auto sink = std::make_shared<RecordingSink>();
  {
    Invocation inv("x", Payload{}, sink, nullptr);
    std::vector<std::thread> threads;
    // Only the count is checked, because which thread's value wins is not fixed.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&inv, i] { inv.resolve(std::to_string(i)); });
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(sink->answers.size(), 1u);
}

}  // namespace
}  // namespace morvane::framework

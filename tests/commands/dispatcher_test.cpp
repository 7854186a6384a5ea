/*
 * These tests check that the dispatcher hands a call to a command only on an exact name match, and
 * otherwise reports it unhandled with no answer. They also check that every handled command
 * answers exactly once, including the error for a missing managed state. A third group checks that
 * run_guarded and spawn_task turn escaping exceptions into rejections. Each test builds a FakeApp,
 * calls through call_command, which runs queued tasks before returning, and reads the single
 * answer through Call.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "commands/command_table.h"
#include "commands/fake_app.h"
#include "commands/guarded.h"
#include "store/db_state.h"
#include "support/temp_dir.h"

namespace morvane::commands {
namespace {

using testing_app::call_command;
using testing_app::FakeApp;

// Each case pairs a name usable as a gtest instance suffix with the command text fed to the
// dispatcher.
struct NameCase {
  const char* name;
  std::string_view command;
};
// Every entry differs from the known "app_platform" by case, blanks, length or an embedded NUL.
// The NUL case gives the length 13 explicitly, because a plain literal would stop the view at the
// '\0'.
const NameCase kUnknownNames[] = {
    {"upper_case", "APP_PLATFORM"},
    {"one_capital", "App_platform"},
    {"trailing_blank", "app_platform "},
    {"leading_blank", " app_platform"},
    {"extra_char", "app_platformx"},
    {"prefix_only", "app_plat"},
    {"empty", ""},
    {"nul_inside", std::string_view("app_platform\0", 13)},
};
class UnknownName : public ::testing::TestWithParam<NameCase> {};

// handled false means the dispatcher released the call to the host, and an empty sink shows that
// nothing was resolved or rejected.
TEST_P(UnknownName, IsReleasedUnansweredForTheHost) {
  FakeApp app;
  auto call = call_command(app, std::string(GetParam().command));
  EXPECT_FALSE(call.handled);
  EXPECT_TRUE(call.sink->answers.empty());
}
// The lambda names each instance after the case's name field, so a failure reports, for example,
// nul_inside.
INSTANTIATE_TEST_SUITE_P(All, UnknownName, ::testing::ValuesIn(kUnknownNames),
                         [](const auto& info) { return std::string(info.param.name); });

// find_command must return the address of this very entry, so two entries sharing a name cannot
// both pass.
TEST(CommandTable, EveryNameFindsItsOwnLine) {
  for (const CommandEntry& entry : command_table()) {
    EXPECT_EQ(find_command(entry.name), &entry) << entry.name;
  }
}

TEST(Dispatcher, KnownNameIsHandledAndAnsweredOnce) {
  FakeApp app;
  // The reply is the JSON text of a string, quotes included, and the extra argument does not
  // change it.
  auto call = call_command(app, "app_platform", R"({"ignored":[1,2]})");
  EXPECT_TRUE(call.handled);
  EXPECT_EQ(call.ok(), R"("linux")");
}

// No DbState is managed, so the call is still handled but rejected with an error naming both the
// state type and the command.
TEST(Dispatcher, DatabaseCommandWithoutRegisteredStateFailsNamingIt) {
  FakeApp app;
  auto call = call_command(app, "log_clear");
  EXPECT_TRUE(call.handled);
  EXPECT_EQ(call.error(), "state `DbState` is not managed for command `log_clear`");
}

// log_clear succeeds with no value, which reply writes as the JSON text null.
TEST(Dispatcher, BodyWithoutValueRepliesNull) {
  testing_support::TempDir dir;
  FakeApp app;
  app.state().manage(std::make_unique<store::DbState>(dir / "finanz.sqlite"));
  auto call = call_command(app, "log_clear");
  EXPECT_EQ(call.ok(), "null");
}

TEST(Dispatcher, LockRepliesTrueAlsoWhenAlreadyLocked) {
  testing_support::TempDir dir;
  FakeApp app;
  app.state().manage(std::make_unique<store::DbState>(dir / "finanz.sqlite"));
  EXPECT_EQ(call_command(app, "db_lock").ok(), "true");
}

// FakeApp records the code passed to exit in exit_code instead of ending the process.
TEST(Dispatcher, AppQuitAsksForExitCodeZeroThenRepliesNull) {
  FakeApp app;
  auto call = call_command(app, "app_quit", R"({"app":"not read"})");
  EXPECT_EQ(app.exit_code, 0);
  EXPECT_EQ(call.ok(), "null");
}

// The reply is a JSON string: 64 digits plus two quotes makes 66 characters. The search starting
// at index 1 must stop at 65, the closing quote, so every character between the quotes is a
// lowercase hex digit.
TEST(Dispatcher, DeviceIdIsSixtyFourLowerHexDigits) {
  FakeApp app;
  std::string reply = call_command(app, "api_device_id").ok();
  ASSERT_EQ(reply.size(), 66u);
  EXPECT_EQ(reply.find_first_not_of("0123456789abcdef", 1), 65u);
}

// A wrapper that fails by throwing, as a body's library might.
void throwing_wrapper(framework::Invocation&) { throw std::runtime_error("disk on fire"); }
void answering_wrapper(framework::Invocation& invocation) { invocation.resolve("true"); }

// The invocation shares call.sink, so its answers land in this Call's recorder. Its payload is
// empty.
framework::Invocation make_invocation(FakeApp& app, const testing_app::Call& call, const char* command) {
  return framework::Invocation(command, framework::Payload{}, call.sink, &app);
}

// The rejection text is "internal error in command `<name>`: " followed by the exception's
// message.
TEST(Guarded, EscapingExceptionBecomesTheErrorReply) {
  FakeApp app;
  testing_app::Call call;
  auto invocation = make_invocation(app, call, "some_command");
  run_guarded(invocation, throwing_wrapper);
  EXPECT_EQ(call.error(), "internal error in command `some_command`: disk on fire");
}

// FakeApp::spawn only queues the task, so the sink stays empty until run_tasks executes it.
TEST(Guarded, TaskReturnsAtOnceAndAnswersWhenItRuns) {
  FakeApp app;
  testing_app::Call call;
  auto invocation = make_invocation(app, call, "slow_command");
  spawn_task(invocation, answering_wrapper);
  EXPECT_TRUE(call.sink->answers.empty());
  app.run_tasks();
  EXPECT_EQ(call.ok(), "true");
}

TEST(Guarded, ExceptionInsideTaskBecomesItsErrorReply) {
  FakeApp app;
  testing_app::Call call;
  auto invocation = make_invocation(app, call, "slow_command");
  spawn_task(invocation, throwing_wrapper);
  app.run_tasks();
  EXPECT_EQ(call.error(), "internal error in command `slow_command`: disk on fire");
}

// Clearing the queue destroys the task without running it. The test still expects exactly one
// answer, a rejection, coming from that destruction.
TEST(Guarded, TaskDroppedByTheHostStillAnswers) {
  FakeApp app;
  testing_app::Call call;
  auto invocation = make_invocation(app, call, "slow_command");
  spawn_task(invocation, answering_wrapper);
  app.tasks.clear();
  ASSERT_EQ(call.sink->answers.size(), 1u);
  EXPECT_FALSE(call.sink->answers[0].ok);
}

}  // namespace
}  // namespace morvane::commands

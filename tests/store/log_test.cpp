/*
 * Tests the text log kept as morvane.log in the database's folder, and the commands that write,
 * read and clear it. Each call to log_write appends one bracketed line. The size check runs before
 * the append, so a log only rotates once it is already over kLogRotateBytes: the log becomes
 * morvane.log.1 and the old .1 becomes .2. log_get, log_clear and log_frontend find the folder
 * through DbState's db_path lock and fail with kPoisonedLockText when that lock is poisoned.
 */
#include "store/log.h"

#include <gtest/gtest.h>

#include "store/db_state.h"
#include "support/temp_dir.h"

namespace morvane::store {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

class LogTest : public testing::Test {
 protected:
  // Only the folder of this path matters to the log commands; the database file itself is never
  // created here.
  std::filesystem::path db() const { return dir_ / "finanz.sqlite"; }
  std::filesystem::path log() const { return dir_ / "morvane.log"; }
  TempDir dir_;
};

TEST_F(LogTest, WritesOneBracketedLinePerCall) {
  log_write(db(), "INFO", "backup", "Auto-backup created on unlock");
  std::string text = read_file(log());
  // The sample line only fixes the length, because the real timestamp changes from run to run: one
  // bracket, 19 characters of timestamp, then the rest.
  ASSERT_EQ(text.size(), std::string("[2025-03-01 09:15:02] [INFO] [backup] Auto-backup created on unlock\n").size());
  EXPECT_EQ(text.substr(0, 1), "[");
  // Index 20 is the bracket that closes the timestamp, so everything from there on is fixed text.
  EXPECT_EQ(text.substr(20), "] [INFO] [backup] Auto-backup created on unlock\n");
}

TEST_F(LogTest, RotatesOnlyAboveTheLimit) {
  // A log of exactly kLogRotateBytes is not over the limit, so this write appends without
  // rotating.
  write_file(log(), std::string(kLogRotateBytes, 'x'));
  log_write(db(), "INFO", "app", "a");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "morvane.log.1"));
  EXPECT_GT(std::filesystem::file_size(log()), kLogRotateBytes);

  // The log is now over the limit, so the next write moves .1 ("one") to .2, drops the old .2
  // ("two"), and moves the log to .1 before it writes "b" to a new log.
  write_file(dir_ / "morvane.log.1", "one");
  write_file(dir_ / "morvane.log.2", "two");
  log_write(db(), "INFO", "app", "b");
  EXPECT_EQ(read_file(dir_ / "morvane.log.2"), "one");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "morvane.log.1"),
            kLogRotateBytes + 20 + std::string("] [INFO] [app] a\n").size());
  EXPECT_NE(read_file(log()).find("[INFO] [app] b\n"), std::string::npos);
}

TEST_F(LogTest, RotationWithoutPreviousGenerationMovesOnlyTheLog) {
  // One byte over the limit with no .1 present: only the log itself moves, and no .2 appears.
  write_file(log(), std::string(kLogRotateBytes + 1, 'x'));
  log_write(db(), "INFO", "app", "fresh");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "morvane.log.1"), kLogRotateBytes + 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "morvane.log.2"));
  EXPECT_NE(read_file(log()).find("fresh"), std::string::npos);
}

struct TailCase {
  const char* name;
  // The other fields can still be set; this row simply creates no file.
  const char* content;  // nullptr: no log file
  // nullopt asks for the default number of lines.
  std::optional<uint64_t> lines;
  const char* reply;
};
// Trace "1\n2\n3\n" with 2: the newest two lines are "2" and "3", joined by one newline with no
// trailing one. CR before LF is dropped, and an empty line still counts as a line.
const TailCase kTailCases[] = {
    {"no_file_is_empty", nullptr, std::nullopt, ""}, {"zero_lines", "a\nb\n", 0, ""},
    {"more_than_present", "a\nb\n", 10, "a\nb"},     {"crlf_is_one_line_end", "a\r\nb\n", 5, "a\nb"},
    {"empty_line_counts", "a\n\nb\n", 5, "a\n\nb"},  {"last_piece_without_newline", "a\nb", 1, "b"},
    {"keeps_the_newest", "1\n2\n3\n", 2, "2\n3"},
};
class LogGet : public testing::TestWithParam<TailCase> {};
TEST_P(LogGet, RepliesTheTail) {
  TempDir dir;
  // log_get finds morvane.log beside this database path.
  DbState state(dir / "finanz.sqlite");
  if (GetParam().content) write_file(dir / "morvane.log", GetParam().content);
  auto tail = log_get(state, GetParam().lines);
  ASSERT_TRUE(tail.ok()) << tail.error().text;
  EXPECT_EQ(*tail, GetParam().reply);
}
INSTANTIATE_TEST_SUITE_P(All, LogGet, testing::ValuesIn(kTailCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogTest, GetDefaultsTo200Lines) {
  std::string content;
  for (int i = 0; i < 250; ++i) content += std::to_string(i) + "\n";
  write_file(log(), content);
  DbState state(db());
  auto tail = log_get(state, std::nullopt);
  ASSERT_TRUE(tail.ok());
  EXPECT_EQ(tail->substr(0, 3), "50\n");
  EXPECT_EQ(tail->substr(tail->size() - 3), "249");
}

TEST_F(LogTest, GetReportsAReadFailureInsteadOfAnEmptyLog) {
  DbState state(db());
  // A folder at the log's path must give the system's error, not an empty tail.
  std::filesystem::create_directory(log());
  auto tail = log_get(state, std::nullopt);
  ASSERT_FALSE(tail.ok());
  EXPECT_EQ(tail.error().text, "Is a directory (os error 21)");
  std::filesystem::remove(log());
  // Byte 0xFF is not valid UTF-8, so this read also fails.
  write_file(log(), "a\n\xFF\n");
  EXPECT_FALSE(log_get(state, std::nullopt).ok());
}

TEST_F(LogTest, ClearEmptiesTheLogAndDeletesRotations) {
  DbState state(db());
  // With no log present, clearing succeeds and does not create one.
  ASSERT_TRUE(log_clear(state).ok());
  EXPECT_FALSE(std::filesystem::exists(log()));  // nothing created

  write_file(log(), "x\n");
  write_file(dir_ / "morvane.log.1", "1");
  write_file(dir_ / "morvane.log.2", "2");
  ASSERT_TRUE(log_clear(state).ok());
  // The log is truncated, not removed, while both rotations are deleted.
  EXPECT_EQ(read_file(log()), "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "morvane.log.1"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "morvane.log.2"));
}

TEST_F(LogTest, FrontendLinesKeepTheirTextAndSpreadOverLines) {
  DbState state(db());
  ASSERT_TRUE(log_frontend(state, "WARN", "ui", "first\nsecond").ok());
  std::string text = read_file(log());
  // The newline inside the message is written as is, and one newline ends the whole entry.
  EXPECT_NE(text.find("] [WARN] [ui] first\nsecond\n"), std::string::npos);
}

TEST_F(LogTest, PoisonedPathFailsTheCommands) {
  DbState state(db());
  // Poisoning db_path alone is enough to fail all three commands.
  state.db_path.poison();
  EXPECT_EQ(log_get(state, std::nullopt).error().text, kPoisonedLockText);
  EXPECT_EQ(log_clear(state).error().text, kPoisonedLockText);
  EXPECT_EQ(log_frontend(state, "I", "s", "m").error().text, kPoisonedLockText);
}

}  // namespace
}  // namespace morvane::store

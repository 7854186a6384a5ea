// The upkeep of a database that has just been opened, with the writes of its one writing step
// (the move of the bookings without an account) failed underneath the engine: one write, a few in
// a row, or every one from there on. After each run the bookings are all moved or none, one ERROR
// line says what waits, and the connection handed back reads its file: the same one when the
// rollback went through, a new one when the rollback could not be written either; while the disk
// stays full there is none, and the journal left beside the file puts it back at the next opening.
#include "store/schema_upkeep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/test_build.h"
#include "sqlite_fault_sweep.h"
#include "store/cipher.h"
#include "store/schema.h"
#include "store/sqlite_faults.h"
#include "store_files_fixture.h"

#ifdef MORVANE_TEST_HOOKS
namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_faults::is_storage_failure_text;
using testing_faults::journal_left;
using testing_faults::rows_text;

constexpr const char* kUpkeepPw = "upkeep1";
constexpr const char* kAccounts = "SELECT account_id, count(*) FROM tx GROUP BY account_id ORDER BY account_id";
constexpr const char* kNoneMoved = "0|300\n2|5\n";
constexpr const char* kAllMoved = "1|300\n2|5\n";
// A cache size of the caller's, which a connection opened anew does not have.
constexpr const char* kCallersCache = "-1234";

struct Outcome {
  bool ok = false;
  bool reopened = false;
  std::string error;
  uint64_t operations = 0;  // writes, syncs and truncates asked for
  uint64_t failed = 0;      // of those, the ones failed underneath
};

class SchemaUpkeep : public testing_files::DataFolderTest {
 protected:
  void SetUp() override {
    // Installed before the first connection: a connection keeps the layer it was opened with.
    start_sqlite_faults_for_testing(SqliteFaultPlan{.fail_at = 0});
    (void)stop_sqlite_faults_for_testing();
    auto conn = open_keyed(original(), kUpkeepPw);
    ASSERT_TRUE(conn.ok()) << conn.error().text;
    ASSERT_TRUE(run_schema_batch(*conn).ok());
    ASSERT_TRUE(ensure_default_account(*conn, DefaultAccount::kInsertAlways).ok());
    std::string rows = "BEGIN;";
    for (int i = 0; i < 305; ++i) {
      rows += "INSERT INTO tx (date, desc, category, amount, type, account_id) VALUES ('2024-02-" +
              std::to_string(1 + i % 28) + "', 'Lastschrift Nummer " + std::to_string(i) + "', 'Import', " +
              std::to_string(i) + ".25, 'out', " + (i < 300 ? "0" : "2") + ");";
    }
    ASSERT_TRUE(conn->execute_batch(rows + "COMMIT;").ok());
  }
  void TearDown() override {
    (void)stop_sqlite_faults_for_testing();
    DataFolderTest::TearDown();
  }

  fs::path original() const { return dir_ / "original.sqlite"; }

  // The upkeep on a fresh copy of the original, under `plan`.
  Outcome run(SqliteFaultPlan plan) {
    remove_database_and_journal_here();
    fs::remove(dir_ / "morvane.log");
    fs::copy_file(original(), db_path());
    auto conn = open_keyed(db_path(), kUpkeepPw);
    if (!conn.ok() || !conn->execute_batch(std::string("PRAGMA cache_size = ") + kCallersCache + ";").ok()) {
      ADD_FAILURE() << "the copy does not open";
      return {};
    }
    start_sqlite_faults_for_testing(plan);
    auto current = bring_up_to_date(std::move(*conn), {.file = db_path(),
                                                       .db_path = db_path(),
                                                       .password = password_,
                                                       .source = "db_unlock",
                                                       .accounts = AccountUpkeep::kMayWait});
    // Read while the faults go on: a connection whose rollback is still owed fails here.
    const bool reads = current.ok() && rows_text(*current, kAccounts).find("unreadable") == std::string::npos;
    SqliteFaultCount count = stop_sqlite_faults_for_testing();
    Outcome outcome;
    outcome.ok = current.ok();
    outcome.operations = count.operations;
    outcome.failed = count.failed;
    if (!current.ok()) {
      outcome.error = current.error().text;
      return outcome;
    }
    EXPECT_TRUE(reads) << "the connection handed back does not read";
    outcome.reopened = rows_text(*current, "PRAGMA cache_size") != std::string(kCallersCache) + "\n";
    std::string accounts = rows_text(*current, kAccounts);
    EXPECT_TRUE(accounts == kNoneMoved || accounts == kAllMoved) << "the connection handed back reads " << accounts;
    return outcome;
  }

  void remove_database_and_journal_here() {
    fs::remove(db_path());
    fs::remove(dir_ / "finanz.sqlite-journal");
  }

  // What the next opening finds: the bookings whole, moved or not; the next upkeep moves them.
  void expect_next_opening_whole(const std::string& what) {
    auto conn = open_keyed(db_path(), kUpkeepPw);
    ASSERT_TRUE(conn.ok()) << what << ": " << conn.error().text;
    std::string accounts = rows_text(*conn, kAccounts);
    EXPECT_TRUE(accounts == kNoneMoved || accounts == kAllMoved) << what << ": " << accounts;
    EXPECT_EQ(rows_text(*conn, "PRAGMA quick_check"), "ok\n") << what;
    auto next = bring_up_to_date(std::move(*conn), {.file = db_path(),
                                                    .db_path = db_path(),
                                                    .password = password_,
                                                    .source = "db_unlock",
                                                    .accounts = AccountUpkeep::kMayWait});
    ASSERT_TRUE(next.ok()) << what;
    EXPECT_EQ(rows_text(*next, kAccounts), kAllMoved) << what;
  }

  size_t error_lines() {
    std::error_code ec;
    if (!fs::exists(dir_ / "morvane.log", ec)) return 0;
    std::string log = log_text();
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("[ERROR] [db_unlock] Default account update deferred to the next unlock: ",
                                       at)) != std::string::npos;
         ++at) {
      ++lines;
    }
    return lines;
  }

  testing_faults::QuickKeyDerivation quick_keys_;
  SecretString password_{kUpkeepPw};
};

TEST_F(SchemaUpkeep, WithoutAFaultMovesEveryBookingOnTheSameConnection) {
  Outcome outcome = run(SqliteFaultPlan{.fail_at = 0});
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_FALSE(outcome.reopened);
  EXPECT_EQ(error_lines(), 0u);
  auto conn = open_keyed(db_path(), kUpkeepPw);
  ASSERT_TRUE(conn.ok());
  EXPECT_EQ(rows_text(*conn, kAccounts), kAllMoved);
}

// A run of `in_a_row` failed writes from each write of the upkeep on, and a disk that stays
// full; the way out each run took is noted: all three must occur.
class SchemaUpkeepFaults : public SchemaUpkeep, public testing::WithParamInterface<bool> {};

TEST_P(SchemaUpkeepFaults, LeaveTheMoveWholeOrUndoneAndAConnectionThatReads) {
  const bool disk_full = GetParam();
  const uint64_t operations = run(SqliteFaultPlan{.fail_at = 0}).operations;
  ASSERT_GT(operations, 0u);
  std::vector<std::string> ways_out;
  for (uint64_t in_a_row : {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{4}, uint64_t{6}, uint64_t{0}}) {
    const bool persistent = in_a_row == 0;
    for (uint64_t n = 1; n <= operations; ++n) {
      const std::string what = (persistent ? std::string("every write") : std::to_string(in_a_row) + " writes") +
                               " failing from write " + std::to_string(n);
      Outcome outcome = run(SqliteFaultPlan{
          .fail_at = n, .disk_full = disk_full, .persistent = persistent, .in_a_row = std::max<uint64_t>(in_a_row, 1)});
      if (outcome.ok) {
        EXPECT_EQ(error_lines(), outcome.failed > 0 ? 1u : 0u) << what;
        ways_out.push_back(outcome.reopened ? "opened anew" : "same connection");
      } else {
        EXPECT_TRUE(is_storage_failure_text(outcome.error)) << what << ": " << outcome.error;
        EXPECT_TRUE(journal_left(db_path())) << what << ": failed though nothing was left to play back";
        EXPECT_EQ(error_lines(), 1u) << what;
        ways_out.push_back("failed");
      }
      ASSERT_NO_FATAL_FAILURE(expect_next_opening_whole(what));
    }
  }
  for (const char* way : {"same connection", "opened anew", "failed"}) {
    EXPECT_NE(std::find(ways_out.begin(), ways_out.end(), way), ways_out.end()) << "no run ended " << way;
  }
}

INSTANTIATE_TEST_SUITE_P(All, SchemaUpkeepFaults, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "disk_full" : "io_errors"); });

}  // namespace
}  // namespace morvane::store
#endif

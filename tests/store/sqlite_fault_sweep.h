// sqlite_fault_sweep.h: a command run again and again with one of its database writes failed
// underneath the engine (store/sqlite_faults.h). It runs once without a fault, counting its
// writes, syncs and truncates; then with the n-th of them failed, for a spread of n across that
// count, once as a disk that is full from there on (SQLITE_FULL) and once as a single I/O error.
// Every run starts from the same files and ends with a check of what it left, done the way the
// same process would go on and the way the next start would find the folder.
//
// Each command's tally goes to stderr: runs, failures injected, replies that were an error or
// ok, and end states found intact. MORVANE_FAULT_SWEEP=wide fails every n instead, under all four
// combinations of full disk or I/O error, once or from there on.
#pragma once

#include "base/test_build.h"

#ifdef MORVANE_TEST_HOOKS
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/cipher.h"
#include "store/db.h"
#include "store/sqlite_faults.h"

namespace morvane::store::testing_faults {

// What a check found wrong with an end state, one text each; none when it is intact.
using Problems = std::vector<std::string>;

struct FaultMode {
  const char* name;
  bool disk_full;
  bool persistent;
};

inline bool wide_sweep() {
  const char* wide = std::getenv("MORVANE_FAULT_SWEEP");
  return wide && std::string_view(wide) == "wide";
}

inline std::vector<FaultMode> fault_modes() {
  if (!wide_sweep()) return {{"disk full", true, true}, {"one I/O error", false, false}};
  return {{"disk full", true, true},
          {"one disk-full error", true, false},
          {"I/O errors", false, true},
          {"one I/O error", false, false}};
}

// The first three, the last three and ten spread evenly in between; every one when wide.
inline std::vector<uint64_t> fault_points(uint64_t operations) {
  std::vector<uint64_t> points;
  auto add = [&](uint64_t n) {
    if (n >= 1 && n <= operations && std::find(points.begin(), points.end(), n) == points.end()) points.push_back(n);
  };
  if (wide_sweep() || operations <= 16) {
    for (uint64_t n = 1; n <= operations; ++n) add(n);
    return points;
  }
  for (uint64_t n : {uint64_t{1}, uint64_t{2}, uint64_t{3}, operations - 2, operations - 1, operations}) add(n);
  for (uint64_t k = 1; k <= 10; ++k) add(3 + k * (operations - 6) / 11);
  std::sort(points.begin(), points.end());
  return points;
}

struct SweepCommand {
  const char* name;
  std::function<void()> prepare;                   // the starting files; may use ASSERT
  std::function<bool()> run;                       // the command; true when it replied ok
  std::function<Problems(bool replied_ok)> check;  // what it left, with no fault active
};

struct SweepTally {
  uint64_t operations = 0;  // in the run without a fault
  uint64_t runs = 0;
  uint64_t injected = 0;
  uint64_t replied_error = 0;
  uint64_t replied_ok = 0;
  uint64_t intact = 0;
};

inline SweepTally sweep(const SweepCommand& command) {
  SweepTally tally;
  // Installed before the first connection: a connection, and what it attaches, keeps the layer
  // it was opened with.
  start_sqlite_faults_for_testing(SqliteFaultPlan{.fail_at = 0});
  (void)stop_sqlite_faults_for_testing();
  {
    command.prepare();
    if (::testing::Test::HasFatalFailure()) return tally;
    start_sqlite_faults_for_testing(SqliteFaultPlan{.fail_at = 0});
    bool ok = command.run();
    tally.operations = stop_sqlite_faults_for_testing().operations;
    EXPECT_TRUE(ok) << command.name << " fails without a fault";
    Problems problems = command.check(ok);
    EXPECT_TRUE(problems.empty()) << command.name << " without a fault: " << ::testing::PrintToString(problems);
  }
  for (const FaultMode& mode : fault_modes()) {
    for (uint64_t n : fault_points(tally.operations)) {
      command.prepare();
      if (::testing::Test::HasFatalFailure()) return tally;
      start_sqlite_faults_for_testing(
          SqliteFaultPlan{.fail_at = n, .disk_full = mode.disk_full, .persistent = mode.persistent});
      bool ok = command.run();
      SqliteFaultCount count = stop_sqlite_faults_for_testing();
      Problems problems = command.check(ok);
      ++tally.runs;
      tally.injected += count.failed > 0 ? 1 : 0;
      ++(ok ? tally.replied_ok : tally.replied_error);
      tally.intact += problems.empty() ? 1 : 0;
      EXPECT_TRUE(problems.empty()) << command.name << ", " << mode.name << " at operation " << n << " of "
                                    << tally.operations << ", replied " << (ok ? "ok" : "an error") << ": "
                                    << ::testing::PrintToString(problems);
    }
  }
  std::fprintf(stderr,
               "fault sweep %s: %llu runs over %llu writes, syncs and truncates: %llu failures injected, %llu replied "
               "an error, %llu replied ok, %llu intact\n",
               command.name, static_cast<unsigned long long>(tally.runs),
               static_cast<unsigned long long>(tally.operations), static_cast<unsigned long long>(tally.injected),
               static_cast<unsigned long long>(tally.replied_error), static_cast<unsigned long long>(tally.replied_ok),
               static_cast<unsigned long long>(tally.intact));
  return tally;
}

// The key derivation of every connection this process opens from here on costs a few thousand
// rounds instead of SQLCipher's 256,000, so that a sweep of hundreds of runs stays quick; what is
// swept does not depend on it. Put back when the scope ends.
class QuickKeyDerivation {
 public:
  QuickKeyDerivation() { set(2'000); }
  ~QuickKeyDerivation() { set(256'000); }
  QuickKeyDerivation(const QuickKeyDerivation&) = delete;
  QuickKeyDerivation& operator=(const QuickKeyDerivation&) = delete;

 private:
  static void set(int rounds) {
    auto conn = Connection::open(":memory:");
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(conn->execute_batch("PRAGMA cipher_default_kdf_iter = " + std::to_string(rounds) + ";").ok());
  }
};

// Every row the query reads, as text: columns split by "|", a line per row; the engine's error
// text when it does not read.
inline std::string rows_text(Connection& conn, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(conn.raw(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    return std::string("unreadable: ") + sqlite3_errmsg(conn.raw());
  }
  std::string text;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int col = 0; col < sqlite3_column_count(stmt); ++col) {
      const unsigned char* value = sqlite3_column_text(stmt, col);
      text += value ? reinterpret_cast<const char*>(value) : "NULL";
      text += col + 1 < sqlite3_column_count(stmt) ? '|' : '\n';
    }
  }
  if (rc != SQLITE_DONE) text += std::string("unreadable: ") + sqlite3_errmsg(conn.raw());
  sqlite3_finalize(stmt);
  return text;
}

// Opens the file read-write, as the next start does (a journal a failed write left is played back
// then), under each of `candidates`: exactly `expected` must open it, every page must read, and
// it must hold `tx_rows` transactions.
inline void expect_only_password(Problems& problems, const std::filesystem::path& db,
                                 const std::vector<std::string_view>& candidates, std::string_view expected,
                                 int64_t tx_rows) {
  int opened = 0;
  for (std::string_view password : candidates) {
    auto conn = open_keyed(db, SecretString(password));
    if (!conn.ok()) continue;
    ++opened;
    if (password != expected) {
      problems.push_back("a password that no longer holds opens the database");
      continue;
    }
    auto report = conn->query_row<std::string>("PRAGMA quick_check;", {}, [](Row& r) { return r.text(0); });
    if (!report.ok() || *report != "ok") problems.push_back("the database does not read whole");
    auto rows = count_tx(*conn);
    if (!rows.ok() || *rows != tx_rows) {
      problems.push_back("transactions: " + (rows.ok() ? std::to_string(*rows) : rows.error().text) + " instead of " +
                         std::to_string(tx_rows));
    }
  }
  if (opened != 1) problems.push_back(std::to_string(opened) + " passwords open the database");
}

// The engine's texts for a write that did not reach the file: what an unlock or a migration may
// reply when the step the disk refused is one that can end it.
inline bool is_storage_failure_text(std::string_view text) {
  return text == "database or disk is full" || text == "disk I/O error";
}

// A rollback journal left beside `db`: the one a rollback that could not be written leaves, which
// the next opening plays back.
inline bool journal_left(const std::filesystem::path& db) {
  std::filesystem::path journal = db;
  journal += "-journal";
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(journal, ec));
}

inline void expect_absent(Problems& problems, const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    problems.push_back(path.filename().string() + " is left");
  }
}

}  // namespace morvane::store::testing_faults
#endif

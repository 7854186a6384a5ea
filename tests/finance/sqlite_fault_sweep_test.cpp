// Database writes failed underneath the engine (store/sqlite_fault_sweep.h) for the finance
// commands that change many rows in one transaction: a command that replied an error changed
// nothing, one that replied ok changed everything it said, and either way the file opens with its
// password alone, reads whole, and the connection in the slot goes on writing into it.
#include "store/sqlite_fault_sweep.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/test_build.h"
#include "finance/accounts.h"
#include "finance/bulk_insert.h"
#include "finance/categories.h"
#include "finance/snapshots.h"
#include "store/cipher.h"
#include "store/db_state.h"
#include "store/lifecycle.h"
#include "store/schema.h"
#include "support/temp_dir.h"

#ifdef MORVANE_TEST_HOOKS
namespace morvane::finance {
namespace {

namespace fs = std::filesystem;
using store::testing_faults::expect_only_password;
using store::testing_faults::is_storage_failure_text;
using store::testing_faults::journal_left;
using store::testing_faults::Problems;
using store::testing_faults::rows_text;
using store::testing_faults::sweep;

constexpr const char* kPassword = "fin4nzen";
constexpr const char* kRows = "SELECT date, desc, category, amount, type, account_id FROM tx ORDER BY id";

class FinanceFaultSweep : public ::testing::Test {
 protected:
  void TearDown() override { (void)store::stop_sqlite_faults_for_testing(); }

  fs::path db_path() const { return dir_ / "finanz.sqlite"; }

  // A fresh unlocked database holding `batch`, its rows as text remembered in `before_`.
  void start_with(const std::string& batch) {
    state_.reset();
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    state_ = std::make_unique<store::DbState>(db_path());
    auto conn = store::open_keyed(db_path(), SecretString(kPassword));
    ASSERT_TRUE(conn.ok()) << conn.error().text;
    ASSERT_TRUE(store::run_schema_batch(*conn).ok());
    ASSERT_TRUE(store::ensure_default_account(*conn, store::DefaultAccount::kInsertAlways).ok());
    ASSERT_TRUE(conn->execute_batch("BEGIN;" + batch + "COMMIT;").ok());  // one sync, not one a row
    before_ = text_of(*conn);
    **state_->conn.lock() = std::move(*conn);
  }

  std::string text_of(store::Connection& conn) {
    return rows_text(conn, kRows) + rows_text(conn, "SELECT * FROM categories ORDER BY name") +
           rows_text(conn, "SELECT id, name, is_default FROM accounts ORDER BY id") +
           rows_text(conn, "SELECT * FROM goals ORDER BY id");
  }

  template <class Body>
  bool on_connection(Body&& body) {
    auto conn = store::get_conn(*state_);
    return conn.ok() && body(**conn).ok();
  }

  // The file holds `expected` (before_ when the command failed) and, once the slot's connection
  // has written one more row, that row too.
  Problems check_rows(const std::string& expected, int64_t rows) {
    Problems problems;
    {
      auto conn = store::get_conn(*state_);
      if (!conn.ok()) return {"the database is locked"};
      if (text_of(**conn) != expected) problems.push_back("the slot's connection reads other rows");
      if (!(*conn)
               ->execute("INSERT INTO tx (date, desc, category, amount, type) VALUES ('2025-02-02', 'danach', 'c', 1, "
                         "'out')")
               .ok()) {
        problems.push_back("the slot's connection does not write");
      }
    }
    state_.reset();  // the process ends
    expect_only_password(problems, db_path(), {kPassword}, kPassword, rows + 1);
    auto next_start = store::open_keyed(db_path(), SecretString(kPassword));
    if (!next_start.ok() || !next_start->execute("DELETE FROM tx WHERE desc = 'danach'").ok() ||
        text_of(*next_start) != expected) {
      problems.push_back("the next start reads other rows");
    }
    return problems;
  }

  // An unlock may fail only when the rollback of a step could not be written: its journal is then
  // beside the file, and the next opening plays it back to the rows before that step (`moved`
  // once the move is committed, before the index that follows it).
  Problems check_failed_unlock(const std::string& error, const std::string& moved) {
    Problems problems;
    if (!is_storage_failure_text(error) || !journal_left(db_path())) {
      problems.push_back("the unlock failed with \"" + error + "\" though the file reads");
    }
    expect_only_password(problems, db_path(), {kPassword}, kPassword, 405);
    auto next_start = store::open_keyed(db_path(), SecretString(kPassword));
    std::string rows = next_start.ok() ? text_of(*next_start) : std::string();
    if (rows != before_ && rows != moved) problems.push_back("the next start reads other rows");
    return problems;
  }

  testing_support::TempDir dir_;
  std::unique_ptr<store::DbState> state_;
  std::string before_;
  std::string expected_after_;
  store::testing_faults::QuickKeyDerivation quick_keys_;
};

std::string many_rows(int first, int count, const char* category, int account) {
  std::string batch;
  for (int i = first; i < first + count; ++i) {
    batch += "INSERT INTO tx (date, desc, category, amount, type, account_id) VALUES ('2024-03-" +
             std::to_string(1 + i % 28) + "', 'Buchung " + std::to_string(i) + " mit etwas Text', '" + category +
             "', " + std::to_string(10 + i) + ".5, 'out', " + std::to_string(account) + ");";
  }
  return batch;
}

TEST_F(FinanceFaultSweep, BulkInsert) {
  std::vector<Tx> list;
  for (int i = 0; i < 300; ++i) {
    list.push_back(Tx{.date = "2024-05-" + std::to_string(10 + i % 18),
                      .desc = "Import " + std::to_string(i),
                      .category = "Import",
                      .amount = 1.25 + i,
                      .type = "in",
                      .account_id = 1});
  }
  sweep({
      .name = "bulk_insert_tx",
      .prepare =
          [&] {
            ASSERT_NO_FATAL_FAILURE(start_with(many_rows(0, 5, "Alt", 1)));
            if (expected_after_.empty()) {
              auto probe = store::open_keyed(dir_ / "probe.sqlite", SecretString(kPassword));
              ASSERT_TRUE(probe.ok());
              ASSERT_TRUE(store::run_schema_batch(*probe).ok());
              ASSERT_TRUE(store::ensure_default_account(*probe, store::DefaultAccount::kInsertAlways).ok());
              ASSERT_TRUE(probe->execute_batch(many_rows(0, 5, "Alt", 1)).ok());
              for (const Tx& tx : list) {
                ASSERT_TRUE(probe
                                ->execute("INSERT INTO tx (date, desc, category, amount, type, account_id) VALUES "
                                          "(?1, ?2, ?3, ?4, ?5, ?6)",
                                          {tx.date, tx.desc, tx.category, tx.amount, tx.type, tx.account_id})
                                .ok());
              }
              expected_after_ = text_of(*probe);
            }
          },
      .run = [&] { return bulk_insert_tx(*state_, list).ok(); },
      .check = [&](bool ok) { return check_rows(ok ? expected_after_ : before_, ok ? 305 : 5); },
  });
}

// The snapshot holds 4 rows; the table holds 40 others when it is restored.
TEST_F(FinanceFaultSweep, SnapshotRestore) {
  std::string snapshot_rows;
  int64_t id = 0;
  sweep({
      .name = "restore_snapshot",
      .prepare =
          [&] {
            ASSERT_NO_FATAL_FAILURE(start_with(many_rows(0, 4, "Alt", 1)));
            auto conn = store::get_conn(*state_);
            ASSERT_TRUE(conn.ok());
            snapshot_rows = text_of(**conn);
            auto snap = create_snapshot(**conn, std::string("vorher"));
            ASSERT_TRUE(snap.ok());
            id = snap->id;
            ASSERT_TRUE((*conn)->execute_batch("DELETE FROM tx;" + many_rows(100, 40, "Neu", 1)).ok());
            before_ = text_of(**conn);
          },
      .run = [&] { return on_connection([&](store::Connection& c) { return restore_snapshot(c, id); }); },
      .check = [&](bool ok) { return check_rows(ok ? snapshot_rows : before_, ok ? 4 : 40); },
  });
}

TEST_F(FinanceFaultSweep, CategoryDeleteMovesItsTransactions) {
  std::string moved;
  sweep({
      .name = "categories_delete",
      .prepare =
          [&] {
            ASSERT_NO_FATAL_FAILURE(
                start_with("INSERT INTO categories (name, budget_monthly, color) VALUES ('Alt', "
                           "50, '#111111');" +
                           many_rows(0, 60, "Alt", 1) + many_rows(60, 5, "Bleibt", 1)));
            if (moved.empty()) {
              auto conn = store::open_keyed(db_path(), SecretString(kPassword));
              ASSERT_TRUE(conn->execute_batch("UPDATE tx SET category = 'Neu' WHERE category = 'Alt';"
                                              "DELETE FROM categories WHERE name = 'Alt';")
                              .ok());
              moved = text_of(*conn);
              ASSERT_NO_FATAL_FAILURE(
                  start_with("INSERT INTO categories (name, budget_monthly, color) VALUES "
                             "('Alt', 50, '#111111');" +
                             many_rows(0, 60, "Alt", 1) + many_rows(60, 5, "Bleibt", 1)));
            }
          },
      .run = [&] { return on_connection([](store::Connection& c) { return categories_delete(c, "Alt", "Neu"); }); },
      .check = [&](bool ok) { return check_rows(ok ? moved : before_, 65); },
  });
}

TEST_F(FinanceFaultSweep, AccountDeleteMovesItsTransactions) {
  std::string moved;
  const std::string batch = "INSERT INTO accounts (id, name) VALUES (2, 'Sparkonto');" + many_rows(0, 60, "Alt", 2) +
                            many_rows(60, 5, "Alt", 1);
  sweep({
      .name = "accounts_delete",
      .prepare =
          [&] {
            ASSERT_NO_FATAL_FAILURE(start_with(batch));
            if (moved.empty()) {
              auto conn = store::open_keyed(db_path(), SecretString(kPassword));
              ASSERT_TRUE(
                  conn->execute_batch("UPDATE tx SET account_id = 1 WHERE account_id = 2; DELETE FROM accounts WHERE "
                                      "id = 2;")
                      .ok());
              moved = text_of(*conn);
              ASSERT_NO_FATAL_FAILURE(start_with(batch));
            }
          },
      .run = [&] { return on_connection([](store::Connection& c) { return accounts_delete(c, 2, 1); }); },
      .check = [&](bool ok) { return check_rows(ok ? moved : before_, 65); },
  });
}

// Bookings that came in without an account (bulk_insert_tx stores 0 then) go to the default
// account at the next unlock, every one of them or none: an unlock whose move does not fit on the
// disk still opens the database, and the one after it makes the move. Only a rollback that could
// not be written ends the unlock; its journal then puts the file back at the next opening.
TEST_F(FinanceFaultSweep, UnlockMovesBookingsWithoutAnAccountWholeOrNotAtAll) {
  std::string moved;
  std::string error;
  sweep({
      .name = "db_unlock",
      .prepare =
          [&] {
            ASSERT_NO_FATAL_FAILURE(start_with(many_rows(0, 400, "Import", 0) + many_rows(400, 5, "Alt", 1)));
            if (moved.empty()) {
              {
                auto conn = store::get_conn(*state_);
                ASSERT_TRUE(conn.ok());
                ASSERT_TRUE((*conn)->execute("UPDATE tx SET account_id = 1 WHERE account_id = 0").ok());
                moved = text_of(**conn);
              }
              ASSERT_NO_FATAL_FAILURE(start_with(many_rows(0, 400, "Import", 0) + many_rows(400, 5, "Alt", 1)));
            }
            **state_->conn.lock() = std::nullopt;  // locked, as after db_lock
          },
      .run =
          [&] {
            auto unlocked = store::db_unlock(*state_, kPassword);
            error = unlocked.ok() ? std::string() : unlocked.error().text;
            return unlocked.ok();
          },
      .check = [&](bool ok) -> Problems {
        if (!ok) return check_failed_unlock(error, moved);
        std::string now;
        {
          auto conn = store::get_conn(*state_);
          if (!conn.ok()) return {"the database is locked"};
          now = text_of(**conn);
        }
        Problems problems = check_rows(now == moved ? moved : before_, 405);
        // The next unlock, with room on the disk, makes the move that did not fit.
        store::DbState next(db_path());
        auto again = store::db_unlock(next, kPassword);
        auto conn = store::get_conn(next);
        if (!again.ok() || !conn.ok() || text_of(**conn) != moved) {
          problems.push_back("the next unlock does not move the bookings to the default account");
        }
        return problems;
      },
  });
}

}  // namespace
}  // namespace morvane::finance
#endif

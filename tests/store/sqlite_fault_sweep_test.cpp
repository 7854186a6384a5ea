// Database writes failed underneath the engine (sqlite_fault_sweep.h), for every command of the
// store that writes a database. After each run: a command that replied an error left the
// database as it was, under the password and the recovery key that held before; one that
// replied ok made its whole change. Either way exactly one password opens the file, it reads
// whole, the newest key the user holds recovers it, the connection left in the slot goes on
// writing into it, and the next start unlocks it.
#include "sqlite_fault_sweep.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file.h"
#include "base/test_build.h"
#include "slot_fixture.h"
#include "store/backups.h"
#include "store/lifecycle.h"
#include "store/password_change.h"
#include "store/profiles.h"
#include "store/recovery.h"
#include "store/recovery_commands.h"
#include "store/recovery_staging.h"
#include "store/schema.h"
#include "store_files_fixture.h"
#include "test_passwords.h"

#ifdef MORVANE_TEST_HOOKS
namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_faults::expect_absent;
using testing_faults::expect_only_password;
using testing_faults::Problems;
using testing_faults::rows_text;
using testing_faults::sweep;
using testing_files::make_encrypted_db;
using testing_files::put_in_slot;
using testing_support::read_file;

constexpr const char* kBackup = "Morvane-backup-2025-01-01_080000-manual.sqlite";
// A database of an earlier version: four of the tables, without the columns that later migrations
// add.
constexpr const char* kOlderSchema =
    "CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, desc TEXT NOT NULL,"
    " category TEXT NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL);"
    "CREATE TABLE goals (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, target REAL NOT NULL,"
    " current REAL NOT NULL DEFAULT 0, deadline TEXT NOT NULL);"
    "CREATE TABLE recurrings (id INTEGER PRIMARY KEY AUTOINCREMENT, desc_pattern TEXT NOT NULL,"
    " category TEXT NOT NULL, avg_amount REAL NOT NULL, type TEXT NOT NULL, interval_days INTEGER NOT NULL,"
    " last_seen TEXT NOT NULL, next_expected TEXT NOT NULL, confidence REAL NOT NULL DEFAULT 0.5,"
    " active INTEGER NOT NULL DEFAULT 1);"
    "CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "INSERT INTO app_settings VALUES ('theme', 'dunkel');";
constexpr const char* kOlderRows =
    "INSERT INTO tx (date, desc, category, amount, type) VALUES ('2024-01-01', 'Miete', 'Wohnen', 800, 'out'),"
    " ('2024-01-02', 'Gehalt', 'Lohn', 2500, 'in'), ('2024-01-03', 'Brot', 'Essen', 3.5, 'out');"
    "INSERT INTO recurrings (desc_pattern, category, avg_amount, type, interval_days, last_seen, next_expected)"
    " VALUES ('Miete', 'Wohnen', 800, 'out', 30, '2024-01-01', '2024-01-31');";
constexpr const char* kTxColumns = "SELECT date, desc, category, amount, type FROM tx ORDER BY id";
constexpr const char* kSettings = "SELECT * FROM app_settings ORDER BY key";
// Every column of every table, as "table.column" in name order: what the commands may read.
constexpr const char* kColumns =
    "SELECT m.name || '.' || p.name AS c FROM sqlite_master m, pragma_table_info(m.name) p"
    " WHERE m.type = 'table' AND m.name <> 'sqlite_sequence' ORDER BY c";

// The columns of a database that the schema batch has just made.
std::string columns_of_a_new_database() {
  auto conn = Connection::open(":memory:");
  if (!conn.ok() || !run_schema_batch(*conn).ok()) return "no new database";
  return rows_text(*conn, kColumns);
}

class SqliteFaultSweep : public testing_files::DataFolderTest {
 protected:
  void TearDown() override {
    (void)stop_sqlite_faults_for_testing();
    end_hand_out_grace();
    DataFolderTest::TearDown();
  }

  // A fresh folder and a fresh state for the next run.
  void start_over() {
    end_hand_out_grace();
    state.reset();
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    state = std::make_unique<DbState>(db_path());
  }

  void make_keyed(const fs::path& path, std::string_view password, const char* batch) {
    auto conn = open_keyed(path, SecretString(password));
    ASSERT_TRUE(conn.ok()) << conn.error().text;
    ASSERT_TRUE(conn->execute_batch(batch).ok());
  }

  // The recovery file opens with `key` and holds `password`; so does the key the next unlock
  // leaves pending, if any, and that unlock goes through.
  void expect_recovers(Problems& problems, std::string_view key, std::string_view password) {
    auto stored = recovery_read(db_path(), SecretString(key));
    if (!stored.ok() || *stored != password) problems.push_back("the key the user holds does not recover it");
    DbState next_start(db_path());
    if (!db_unlock(next_start, SecretString(password)).ok()) problems.push_back("the next start does not unlock");
    auto pending = recovery_take_pending(next_start);
    if (pending.ok() && pending->has_value()) {
      auto again = recovery_read(db_path(), **pending);
      if (!again.ok() || *again != password) problems.push_back("the pending key does not recover it");
    }
    end_hand_out_grace();
  }

  // The slot's connection, when there is one, writes a row that the file then holds under `password`.
  void expect_slot_writes(Problems& problems, std::string_view password, int64_t rows) {
    if (slot_empty()) return;
    if (testing_files::tx_count_after_slot_write(*state, db_path(), password) != rows + 1) {
      problems.push_back("a row written through the slot afterwards is not in the file under its password");
    }
  }

  bool slot_empty() {
    auto conn = state->conn.lock();
    return conn.ok() && !(**conn).has_value();
  }

  // A command that gives the database (2 rows under kOld, its key kOldKey) the password kNew.
  testing_faults::SweepCommand rekeying(const char* name, bool unlocked,
                                        std::function<Result<SecretString>(DbState&)> command) {
    return {
        .name = name,
        .prepare =
            [this, unlocked] {
              start_over();
              ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 2));
              ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
              if (unlocked) {
                ASSERT_NO_FATAL_FAILURE(put_in_slot(*state, db_path(), kOld));
              }
            },
        .run = [this, command] { return remember(command(*state)); },
        .check =
            [this, unlocked](bool ok) {
              Problems problems;
              const char* password = ok ? kNew : kOld;
              expect_only_password(problems, db_path(), {kOld, kNew}, password, 2);
              expect_absent(problems, dir_ / "finanz.sqlite.tmp");
              if (slot_empty() == (unlocked || ok)) problems.push_back("the slot is not as it should be");
              expect_slot_writes(problems, password, 2);
              expect_recovers(problems, ok ? reply_ : kOldKey, password);
              return problems;
            },
    };
  }

  bool remember(const Result<SecretString>& reply) {
    reply_ = reply.ok() ? std::string(reply->view()) : std::string();
    error_ = reply.ok() ? std::string() : reply.error().text;
    return reply.ok();
  }
  bool remember(const Result<bool>& reply) {
    error_ = reply.ok() ? std::string() : reply.error().text;
    return reply.ok();
  }

  // An ERROR line of `source` in the log: a step left for the next unlock is never silent.
  bool logged_error_of(std::string_view source) {
    std::error_code ec;
    if (!fs::exists(dir_ / "morvane.log", ec)) return false;
    return read_file(dir_ / "morvane.log").find("[ERROR] [" + std::string(source) + "] ") != std::string::npos;
  }

  std::unique_ptr<DbState> state;
  std::string reply_;
  std::string error_;
  testing_faults::QuickKeyDerivation quick_keys_;
};

TEST_F(SqliteFaultSweep, PasswordChange) {
  sweep(
      rekeying("db_change_password", /*unlocked=*/true, [](DbState& s) { return db_change_password(s, kOld, kNew); }));
}

TEST_F(SqliteFaultSweep, RecoveryWhileLocked) {
  sweep(rekeying("db_recover", /*unlocked=*/false, [](DbState& s) { return db_recover(s, kOldKey, kNew); }));
}

TEST_F(SqliteFaultSweep, RecoveryWhileUnlocked) {
  sweep(rekeying("db_recover (unlocked)", /*unlocked=*/true, [](DbState& s) { return db_recover(s, kOldKey, kNew); }));
}

// A recovery of an older database before its first unlock in this version lets the user in as an
// unlock would: with every column the commands read, its rows on the default account. A table or
// a column that does not fit ends it with the engine's reason, before any new password or key: the
// old password and the old recovery file stay as they were, and no key is handed out.
TEST_F(SqliteFaultSweep, RecoveryOfAnOlderDatabase) {
  const std::string new_columns = columns_of_a_new_database();
  std::string rows_before;
  std::string recovery_text;
  sweep({
      .name = "db_recover (older database)",
      .prepare =
          [&] {
            start_over();
            ASSERT_NO_FATAL_FAILURE(make_keyed(db_path(), kOld, kOlderSchema));
            ASSERT_NO_FATAL_FAILURE(make_keyed(db_path(), kOld, kOlderRows));
            ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
            recovery_text = read_file(recovery_path_for(db_path()));
            auto conn = open_keyed(db_path(), kOld);
            ASSERT_TRUE(conn.ok());
            rows_before = rows_text(*conn, kTxColumns) + rows_text(*conn, kSettings);
          },
      .run = [this] { return remember(db_recover(*state, kOldKey, kNew)); },
      .check =
          [&](bool ok) {
            Problems problems;
            if (!ok && !testing_faults::is_storage_failure_text(error_)) {
              problems.push_back("the recovery failed with \"" + error_ + "\"");
            }
            const char* password = ok ? kNew : kOld;
            expect_only_password(problems, db_path(), {kOld, kNew}, password, 3);
            expect_absent(problems, dir_ / "finanz.sqlite.tmp");
            if (slot_empty() == ok) problems.push_back("the slot is not as it should be");
            if (!ok && read_file(recovery_path_for(db_path())) != recovery_text) {
              problems.push_back("the recovery file changed");
            }
            {
              auto conn = open_keyed(db_path(), password);
              if (!conn.ok() || rows_text(*conn, kTxColumns) + rows_text(*conn, kSettings) != rows_before) {
                problems.push_back("rows of the database are lost");
              }
              if (ok && (!conn.ok() || rows_text(*conn, kColumns) != new_columns)) {
                problems.push_back("the recovery let the user in without the tables and columns the commands read");
              }
              bool on_default_account =
                  conn.ok() &&
                  rows_text(*conn, "SELECT count(*) FROM tx WHERE account_id = 1 AND goal_id = 0") == "3\n" &&
                  rows_text(*conn, "SELECT desc_pattern, account_id FROM recurrings") == "Miete|1\n" &&
                  rows_text(*conn, "SELECT name, is_default FROM accounts") == "Hauptkonto|1\n";
              if (ok && !on_default_account && !logged_error_of("db_recover")) {
                problems.push_back("the recovery left the rows off the default account without a line that says so");
              }
            }
            expect_slot_writes(problems, password, 3);
            expect_recovers(problems, ok ? reply_ : kOldKey, password);
            return problems;
          },
  });
}

// The backup is of an earlier version, so that the schema batch on the restored copy writes.
TEST_F(SqliteFaultSweep, Restore) {
  sweep({
      .name = "backup_restore",
      .prepare =
          [this] {
            start_over();
            ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 1));
            ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
            fs::create_directories(backups());
            ASSERT_NO_FATAL_FAILURE(make_keyed(backups() / kBackup, kNew, kOlderSchema));
            ASSERT_NO_FATAL_FAILURE(make_keyed(backups() / kBackup, kNew, kOlderRows));
          },
      .run = [this] { return remember(backup_restore(*state, kBackup, kNew)); },
      .check =
          [this](bool ok) {
            Problems problems;
            const char* password = ok ? kNew : kOld;
            expect_only_password(problems, db_path(), {kOld, kNew}, password, ok ? 3 : 1);
            expect_absent(problems, dir_ / "finanz.sqlite.tmp");
            if (!slot_empty()) problems.push_back("the database is not locked after a restore");
            expect_recovers(problems, ok ? reply_ : kOldKey, password);
            return problems;
          },
  });
}

TEST_F(SqliteFaultSweep, Setup) {
  sweep({
      .name = "db_setup",
      .prepare = [this] { start_over(); },
      .run = [this] { return remember(db_setup(*state, kOld)); },
      .check =
          [this](bool ok) {
            Problems problems;
            expect_absent(problems, dir_ / "finanz.sqlite.tmp");
            if (!ok) {
              expect_absent(problems, db_path());
              if (!db_setup(*state, kOld).ok()) problems.push_back("a new setup does not go through");
              return problems;
            }
            expect_only_password(problems, db_path(), {kOld}, kOld, 0);
            auto conn = open_keyed(db_path(), kOld);
            if (!conn.ok() || rows_text(*conn, "SELECT name, is_default FROM accounts") != "Hauptkonto|1\n") {
              problems.push_back("the default account is missing");
            }
            expect_slot_writes(problems, kOld, 0);
            expect_recovers(problems, reply_, kOld);
            return problems;
          },
  });
}

// A plain database of an earlier version, which lacks tables and columns, converted. One that
// replied an error left the plain file as it was, to be converted again; one that replied ok
// handed over every table and column, its rows on the default account.
TEST_F(SqliteFaultSweep, Migrate) {
  const std::string new_columns = columns_of_a_new_database();
  std::string plain_rows;
  sweep({
      .name = "db_migrate",
      .prepare =
          [&] {
            start_over();
            auto plain = Connection::open(db_path());
            ASSERT_TRUE(plain.ok());
            ASSERT_TRUE(plain->execute_batch(kOlderSchema).ok());
            ASSERT_TRUE(plain->execute_batch(kOlderRows).ok());
            plain_rows = rows_text(*plain, kTxColumns) + rows_text(*plain, kSettings);
          },
      .run = [this] { return remember(db_migrate(*state, kOld)); },
      .check =
          [&](bool ok) {
            Problems problems;
            expect_absent(problems, dir_ / "finanz.sqlite.tmp");
            if (!ok) {
              auto plain = Connection::open(db_path());
              if (!plain.ok() || !reads_without_key(db_path()) ||
                  rows_text(*plain, kTxColumns) + rows_text(*plain, kSettings) != plain_rows) {
                problems.push_back("the plain database is not as it was");
              }
              return problems;
            }
            expect_only_password(problems, db_path(), {kOld}, kOld, 3);
            {
              // Nothing is left for an unlock to finish: the commands read it as it is handed over.
              auto conn = open_keyed(db_path(), kOld);
              if (!conn.ok() || rows_text(*conn, kTxColumns) + rows_text(*conn, kSettings) != plain_rows) {
                problems.push_back("rows of the plain database are lost");
              }
              if (!conn.ok() || rows_text(*conn, kColumns) != new_columns) {
                problems.push_back("the database is let in without the tables and columns the commands read");
              }
              if (!conn.ok() || rows_text(*conn, "SELECT id, name, is_default FROM accounts") != "1|Hauptkonto|1\n" ||
                  rows_text(*conn, "SELECT DISTINCT account_id FROM tx") != "1\n" ||
                  rows_text(*conn, "SELECT desc_pattern, account_id, paused_until FROM recurrings") !=
                      "Miete|1|NULL\n") {
                problems.push_back("the rows are not on the default account");
              }
            }
            expect_slot_writes(problems, kOld, 3);
            expect_recovers(problems, reply_, kOld);
            return problems;
          },
  });
}

// An unlock that brings an older database up to date; its daily backup is a copy of the file as
// it was (the file seam sweep fails that copy's writes). The schema batch or a migration that
// does not fit ends it with the engine's reason and leaves the profile locked, as does a rollback
// that could not be written (the journal is then left for the next opening to play back). An
// unlock that goes through has every column the commands read; the default account that does
// not fit waits for the next unlock.
TEST_F(SqliteFaultSweep, UnlockOfAnOlderDatabase) {
  const std::string new_columns = columns_of_a_new_database();
  sweep({
      .name = "db_unlock",
      .prepare =
          [this] {
            start_over();
            ASSERT_NO_FATAL_FAILURE(make_keyed(db_path(), kOld, kOlderSchema));
            ASSERT_NO_FATAL_FAILURE(make_keyed(db_path(), kOld, kOlderRows));
            ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
          },
      .run = [this] { return remember(db_unlock(*state, kOld)); },
      .check =
          [&](bool ok) {
            Problems problems;
            if (!ok && !testing_faults::is_storage_failure_text(error_)) {
              problems.push_back("the unlock failed with \"" + error_ + "\"");
            }
            expect_only_password(problems, db_path(), {kOld}, kOld, 3);
            if (slot_empty() == ok) problems.push_back("the slot is not as it should be");
            {
              auto conn = open_keyed(db_path(), kOld);
              std::string expected =
                  "2024-01-01|Miete|Wohnen|800.0|out\n2024-01-02|Gehalt|Lohn|2500.0|in\n"
                  "2024-01-03|Brot|Essen|3.5|out\n";
              if (!conn.ok() || rows_text(*conn, kTxColumns) != expected) problems.push_back("transactions changed");
              if (ok && (!conn.ok() || rows_text(*conn, kColumns) != new_columns)) {
                problems.push_back("the unlock let the user in without the tables and columns the commands read");
              }
              bool up_to_date =
                  conn.ok() &&
                  rows_text(*conn, "SELECT count(*) FROM tx WHERE account_id = 1 AND goal_id = 0") == "3\n" &&
                  rows_text(*conn, "SELECT name FROM accounts") == "Hauptkonto\n";
              if (ok && !up_to_date && !logged_error_of("db_unlock")) {
                problems.push_back("the unlock left the schema behind without a line that says so");
              }
            }
            expect_slot_writes(problems, kOld, 3);
            expect_recovers(problems, kOldKey, kOld);  // the next start finishes what is missing
            auto after = open_keyed(db_path(), kOld);
            if (!after.ok() ||
                rows_text(*after, "SELECT count(*) FROM tx WHERE account_id = 1 AND goal_id = 0") !=
                    (ok ? "4\n" : "3\n") ||
                rows_text(*after, "SELECT desc_pattern, account_id, paused_until FROM recurrings") !=
                    "Miete|1|NULL\n" ||
                rows_text(*after, "SELECT name FROM accounts") != "Hauptkonto\n") {
              problems.push_back("the next start does not bring the database up to date");
            }
            return problems;
          },
  });
}

// A new profile is written whole under a temporary name: a failure leaves nothing of it.
TEST_F(SqliteFaultSweep, ProfileCreate) {
  const fs::path second = dir_ / "finanz_p2.sqlite";
  std::string listed;
  sweep({
      .name = "profiles_create",
      .prepare =
          [&] {
            start_over();
            ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 1));
            ASSERT_TRUE(profiles_list(*state).ok());  // writes the default list
            listed = read_file(dir_ / "profiles.json");
          },
      .run = [this] { return remember(profiles_create(*state, "Zwei", "zwei2222", "#123456")); },
      .check =
          [&](bool ok) {
            Problems problems;
            expect_only_password(problems, db_path(), {kOld}, kOld, 1);
            if (!ok) {
              if (read_file(dir_ / "profiles.json") != listed) problems.push_back("the profile list changed");
              for (const auto& entry : fs::directory_iterator(dir_.path())) {
                if (entry.path().filename().string().starts_with("finanz_p2")) {
                  problems.push_back(entry.path().filename().string() + " is left");
                }
              }
              return problems;
            }
            if (load_profiles(dir_.path()).profiles.size() != 2) problems.push_back("the profile is not listed");
            expect_only_password(problems, second, {"zwei2222"}, "zwei2222", 0);
            auto stored = recovery_read(second, SecretString(reply_));
            if (!stored.ok() || *stored != "zwei2222") problems.push_back("the new profile's key does not recover it");
            return problems;
          },
  });
}

// A new key for a known password touches the recovery file alone (the file seam sweep fails its
// writes): no database write is there to fail.
TEST_F(SqliteFaultSweep, RegenerateWritesNoDatabase) {
  auto tally = sweep({
      .name = "db_regenerate_recovery",
      .prepare =
          [this] {
            start_over();
            ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 2));
            ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
          },
      .run = [this] { return remember(db_regenerate_recovery(*state, kOld)); },
      .check =
          [this](bool ok) {
            Problems problems;
            expect_only_password(problems, db_path(), {kOld}, kOld, 2);
            expect_recovers(problems, ok ? reply_ : kOldKey, kOld);
            return problems;
          },
  });
  EXPECT_EQ(tally.operations, 0u);
}

}  // namespace
}  // namespace morvane::store
#endif

/*
 * Drives the lifecycle of a DbState through db_status, db_setup, db_unlock, db_lock, db_migrate
 * and db_reset in a DataFolderTest folder. The checks cover the files on disk, the connection
 * slot, the backups folder and the log. db_status names four states: needs_setup when no file
 * exists, needs_migration for a plain database, locked for any other file, and unlocked when the
 * file exists and the slot holds a connection. Setup and migrate return a 19-character recovery
 * key, which recovery_read uses to give the password back. Unlock makes the day's auto backup and
 * brings the schema up to date, with MORVANE_FIX_CLOCK pinning the time used in backup names and
 * log lines.
 */
#include "store/lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/test_build.h"
#include "older_database_fixture.h"
#include "store/backups.h"
#include "store/cipher.h"
#include "store/recovery.h"
#include "store/sqlite_faults.h"
#include "store_files_fixture.h"

namespace morvane::store {
namespace {

using testing_files::answers;
using testing_files::answers_on_slot;
using testing_files::DataFolderTest;
using testing_files::kOlderFiles;
using testing_files::kRowQueries;
using testing_files::kShapeQueries;
using testing_files::local_time;
using testing_files::make_encrypted_db;
using testing_files::OlderFile;
using testing_files::tx_count;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

// Passes the password rules below, being longer than five characters and holding both letters and
// digits.
constexpr const char* kPw = "secret1";

class Lifecycle : public DataFolderTest {
 protected:
  std::string status() {
    auto s = db_status(state_);
    // Errors come back as text with an "error: " prefix, so every outcome compares as one string.
    return s.ok() ? *s : "error: " + s.error().text;
  }
  void make_plain_db(std::string_view sql) {
    auto conn = Connection::open(db_path());
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(conn->execute_batch(sql).ok());
  }
  std::vector<std::string> backup_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(backups())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs a statement on the connection in the slot.
  Result<int64_t> on_slot(std::string_view sql) {
    // get_conn fails while the slot is empty, and that error is returned as the result.
    auto conn = get_conn(state_);
    if (!conn.ok()) return conn.error();
    return (*conn)->query_row<int64_t>(sql, {}, [](Row& r) { return r.i64(0); });
  }
};

TEST_F(Lifecycle, StatusTellsTheFourStatesApart) {
  EXPECT_EQ(status(), "needs_setup");
  EXPECT_FALSE(fs::exists(db_path()));  // the status check creates no file

  write_file(db_path(), "");
  EXPECT_EQ(status(), "needs_migration");  // an empty file is an empty plain database

  fs::remove(db_path());
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kPw));
  EXPECT_EQ(status(), "locked");

  // Any file that does not hold a plain database counts as locked, whatever its bytes are.
  write_file(db_path(), std::string(8192, 'q'));
  EXPECT_EQ(status(), "locked");  // not a database at all

  **state_.conn.lock() = std::move(*Connection::open(dir_ / "other.sqlite"));
  // A connection in the slot makes the state unlocked whatever file it was opened on, but the
  // database file must still exist, as the next check shows.
  EXPECT_EQ(status(), "unlocked");
  fs::remove(db_path());
  EXPECT_EQ(status(), "needs_setup");
}

TEST_F(Lifecycle, SetupCreatesAnEncryptedDatabaseAndItsRecoveryFile) {
  auto key = db_setup(state_, kPw);
  ASSERT_TRUE(key.ok()) << key.error().text;
  ASSERT_EQ(key->size(), 19u);
  EXPECT_EQ(status(), "unlocked");
  // Setup adds exactly one default account, named Hauptkonto.
  EXPECT_EQ(*on_slot("SELECT count(*) FROM accounts WHERE name = 'Hauptkonto' AND is_default = 1"), 1);
  // The first 15 bytes hold no plain SQLite header, so the file is encrypted on disk.
  EXPECT_EQ(read_file(db_path()).substr(0, 15).find("SQLite format"), std::string::npos);
  auto stored = recovery_read(db_path(), *key);
  ASSERT_TRUE(stored.ok()) << stored.error().text;
  // The recovery file gives back the setup password under the key that setup returned.
  EXPECT_TRUE(*stored == kPw);
  ASSERT_TRUE(db_lock(state_).ok());
  EXPECT_EQ(status(), "locked");
}

// A setup killed before its new file was complete leaves it under the temporary name only: the
// database still needs its setup, and the next one starts afresh.
TEST_F(Lifecycle, SetupMakesTheFileWholeBeforeItTakesTheDatabasesName) {
  // Leftovers of an interrupted setup, under the .tmp name and its journal, do not count as a
  // database.
  write_file(dir_ / "finanz.sqlite.tmp", std::string(5000, 'h'));
  write_file(dir_ / "finanz.sqlite.tmp-journal", std::string(600, 'j'));
  EXPECT_EQ(status(), "needs_setup");
  auto key = db_setup(state_, kPw);
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_FALSE(fs::exists(dir_ / "finanz.sqlite.tmp"));
  EXPECT_FALSE(fs::exists(dir_ / "finanz.sqlite.tmp-journal"));
  // The new file opens under the password with no bookings, and the slot shows its one account.
  EXPECT_EQ(tx_count(db_path(), kPw), 0);
  EXPECT_EQ(*on_slot("SELECT count(*) FROM accounts"), 1);
}

struct WeakPasswordCase {
  const char* name;
  const char* password;
  const char* error;
};
// Each case breaks one rule and names the error text that both setup and migrate must return: five
// characters is too short, and letters only or digits only is refused.
const WeakPasswordCase kWeakPasswordCases[] = {{"five_characters", "abc12", "pw_too_short"},
                                               {"letters_only", "abcdef", "pw_needs_letter_and_digit"},
                                               {"digits_only", "123456", "pw_needs_letter_and_digit"}};
// gtest prints a case through PrintTo, so failure output shows the case name instead of raw bytes.
void PrintTo(const WeakPasswordCase& c, std::ostream* os) { *os << c.name; }
class PasswordRulesFirst : public Lifecycle, public testing::WithParamInterface<WeakPasswordCase> {};
TEST_P(PasswordRulesFirst, SetupAndMigrateRefuseBeforeAnyLockOrFile) {
  state_.db_path.poison();  // a lock taken before the rules would answer with the poisoned text
  auto setup = db_setup(state_, GetParam().password);
  ASSERT_FALSE(setup.ok());
  EXPECT_EQ(setup.error().text, GetParam().error);
  auto migrate = db_migrate(state_, GetParam().password);
  ASSERT_FALSE(migrate.ok());
  EXPECT_EQ(migrate.error().text, GetParam().error);
  // The rules are checked before anything is written, so the folder stays empty.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}
// Each instantiated test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(All, PasswordRulesFirst, testing::ValuesIn(kWeakPasswordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, UnlockWithTheWrongPasswordChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kPw, 2));
  // The first unlock makes the day's backup and a log. Both are removed so the wrong attempt can
  // be seen to add neither.
  ASSERT_TRUE(db_unlock(state_, kPw).ok());
  fs::remove_all(backups());
  fs::remove(dir_ / "morvane.log");
  std::string before = read_file(db_path());

  auto wrong = db_unlock(state_, "wrong99");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().text, "Falsches Passwort.");
  EXPECT_EQ(*on_slot("SELECT count(*) FROM tx"), 2);  // the earlier connection stays usable
  EXPECT_EQ(read_file(db_path()), before);
  EXPECT_FALSE(fs::exists(dir_ / "morvane.log"));
  EXPECT_TRUE(!fs::exists(backups()) || fs::is_empty(backups()));
}

TEST_F(Lifecycle, UnlockBacksUpOncePerDayAndBringsTheSchemaUpToDate) {
  // An older encrypted database: no account_id, no accounts table, one transaction.
  {
    auto conn = Connection::open(db_path());
    // key_connection on a fresh open keys the new file, which gives an encrypted database without
    // the current tables.
    ASSERT_TRUE(key_connection(*conn, kPw).ok());
    ASSERT_TRUE(conn->execute_batch("CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, desc "
                                    "TEXT NOT NULL, category TEXT NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL);"
                                    "INSERT INTO tx (date, desc, category, amount, type) VALUES ('2024-01-01', 'a', "
                                    "'c', 1, 'in');")
                    .ok());
  }
  // The pinned clock supplies the stamp 2025-03-01_091502 in the backup's name.
  MORVANE_FIX_CLOCK(local_time(2025, 3, 1, 9, 15, 2));
  ASSERT_TRUE(db_unlock(state_, kPw).ok());
  EXPECT_EQ(status(), "unlocked");
  // The old booking was moved to the new default account, id 1.
  EXPECT_EQ(*on_slot("SELECT account_id FROM tx"), 1);
  EXPECT_EQ(*on_slot("SELECT count(*) FROM accounts WHERE name = 'Hauptkonto'"), 1);
  // This query runs only if the schema update created goals with a skip_months column.
  EXPECT_EQ(*on_slot("SELECT count(*) FROM goals WHERE skip_months IS NULL"), 0);
  EXPECT_EQ(backup_names(), std::vector<std::string>{"Morvane-backup-2025-03-01_091502-auto.sqlite"});
  EXPECT_NE(log_text().find("[INFO] [backup] Auto-backup created on unlock\n"), std::string::npos);
  // The copy is the file as it was before the schema ran, still under the same password.
  EXPECT_EQ(tx_count(backups() / "Morvane-backup-2025-03-01_091502-auto.sqlite", kPw), 1);

  MORVANE_FIX_CLOCK(local_time(2025, 3, 1, 18, 0, 0));
  ASSERT_TRUE(db_unlock(state_, kPw).ok());  // replaces the open connection
  // It is still the same day, so no second backup is made.
  EXPECT_EQ(backup_names().size(), 1u);
  MORVANE_FIX_CLOCK(local_time(2025, 3, 2, 7, 0, 0));
  // A new day adds a second copy, named with the new time.
  ASSERT_TRUE(db_unlock(state_, kPw).ok());
  EXPECT_EQ(backup_names(), (std::vector<std::string>{"Morvane-backup-2025-03-01_091502-auto.sqlite",
                                                      "Morvane-backup-2025-03-02_070000-auto.sqlite"}));
}

#ifdef MORVANE_TEST_HOOKS
// A disk without room: neither the day's backup nor the move of the bookings without an account
// fits. The unlock opens all the same, one line for each says what waits, and the next unlock
// with room makes both.
TEST_F(Lifecycle, UnlockWithoutRoomOpensAndLeavesWhatDoesNotFitToTheNext) {
  // Installed before the first connection: a connection keeps the layer it was opened with.
  start_sqlite_faults_for_testing(SqliteFaultPlan{.fail_at = 0});
  (void)stop_sqlite_faults_for_testing();
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kPw));
  {
    auto conn = open_keyed(db_path(), kPw);
    ASSERT_TRUE(conn.ok());
    // account_id 0 marks bookings without an account; an unlock moves them to the default account
    // when it can write.
    ASSERT_TRUE(conn->execute_batch("INSERT INTO tx (date, desc, category, amount, type, account_id) VALUES "
                                    "('2024-01-01', 'a', 'c', 1, 'out', 0), ('2024-01-02', 'b', 'c', 2, 'in', 0);")
                    .ok());
  }
  // A file at the backups path makes creating the folder fail with "Not a directory".
  write_file(backups(), "a file where the folder would be");
  MORVANE_FIX_CLOCK(local_time(2025, 3, 1, 9, 15, 2));

  start_sqlite_faults_for_testing(SqliteFaultPlan{.fail_at = 1});  // every write of the database fails
  auto unlocked = db_unlock(state_, kPw);
  (void)stop_sqlite_faults_for_testing();
  // The unlock succeeds although both the backup and the account update failed.
  ASSERT_TRUE(unlocked.ok()) << unlocked.error().text;
  EXPECT_EQ(*on_slot("SELECT count(*) FROM tx WHERE account_id = 0"), 2);
  EXPECT_EQ(*on_slot("SELECT count(*) FROM accounts"), 0);
  // Exactly two log lines, both stamped with the pinned time, one for each step that was put off.
  EXPECT_EQ(log_text(),
            "[2025-03-01 09:15:02] [ERROR] [db_unlock] Auto-backup failed: Not a directory (os error 20)\n"
            "[2025-03-01 09:15:02] [ERROR] [db_unlock] Default account update deferred to the next "
            "unlock: database or disk is full\n");

  fs::remove(backups());
  // The blocking file is gone and writes succeed again, so this unlock does both. The backup gets
  // the same name because the clock is unchanged.
  ASSERT_TRUE(db_unlock(state_, kPw).ok());
  EXPECT_EQ(*on_slot("SELECT count(*) FROM tx WHERE account_id = 1"), 2);
  EXPECT_EQ(*on_slot("SELECT count(*) FROM accounts WHERE name = 'Hauptkonto'"), 1);
  EXPECT_EQ(backup_names(), std::vector<std::string>{"Morvane-backup-2025-03-01_091502-auto.sqlite"});
}
#endif

TEST_F(Lifecycle, UnlockOfAMissingFileCreatesAnEmptyKeyedDatabase) {
  // With no file present, unlock creates one keyed with the password and adds the default account.
  ASSERT_TRUE(db_unlock(state_, kPw).ok());
  EXPECT_EQ(*on_slot("SELECT count(*) FROM accounts"), 1);
  ASSERT_TRUE(db_lock(state_).ok());
  EXPECT_EQ(status(), "locked");
  EXPECT_EQ(tx_count(db_path(), kPw), 0);
}

TEST_F(Lifecycle, UnlockRefusesADamagedDatabaseAfterOneLogLine) {
  // 3000 bookings make the file larger than 8192 bytes, as the check below requires.
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kPw, 3000));
  {
    // Damage a byte in the middle of the last page: the first page (and so the probe) is intact.
    std::string bytes = read_file(db_path());
    ASSERT_GT(bytes.size(), 8192u);
    bytes[bytes.size() - 2048] ^= 0x5a;
    write_file(db_path(), bytes);
  }
  auto unlocked = db_unlock(state_, kPw);
  ASSERT_FALSE(unlocked.ok());
  // The key still opens the file but the integrity check fails. The slot stays empty and no backup
  // is made.
  EXPECT_EQ(unlocked.error().text, "db_integrity_failed");
  EXPECT_TRUE(slot_is_empty());
  EXPECT_NE(log_text().find("[ERROR] [db_unlock] Integrity check failed: "), std::string::npos);
  EXPECT_TRUE(!fs::exists(backups()) || fs::is_empty(backups()));
}

TEST_F(Lifecycle, PoisonedConnectionAtTheEndFailsTheUnlockAfterTheFileWork) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kPw));
  // Only the slot lock is poisoned; the path lock still works, so the file work runs before the
  // slot is reached.
  state_.conn.poison();
  auto unlocked = db_unlock(state_, kPw);
  ASSERT_FALSE(unlocked.ok());
  EXPECT_EQ(unlocked.error().text, kPoisonedLockText);
  // The backup was already written when the poisoned slot made the unlock fail.
  EXPECT_EQ(backup_names().size(), 1u);
  // Lock and status both take the slot lock, so they fail with the same text.
  EXPECT_EQ(db_lock(state_).error().text, kPoisonedLockText);
  EXPECT_EQ(db_status(state_).error().text, kPoisonedLockText);
}

TEST_F(Lifecycle, MigrateEncryptsAPlainDatabaseInPlace) {
  ASSERT_NO_FATAL_FAILURE(make_plain_db(
      "CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, desc TEXT NOT NULL, category TEXT "
      "NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL);"
      "CREATE TABLE goals (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, target REAL NOT NULL, current "
      "REAL NOT NULL DEFAULT 0, deadline TEXT NOT NULL);"
      "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, bank TEXT NOT NULL DEFAULT "
      "'', account_type TEXT NOT NULL DEFAULT 'checking', iban TEXT NOT NULL DEFAULT '', color TEXT NOT NULL DEFAULT "
      "'#4f7cff', is_default INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL DEFAULT '');"
      "INSERT INTO tx (date, desc, category, amount, type) VALUES ('2024-01-01', 'plain', 'c', 2, 'out');"));
  // An earlier attempt left its copy behind, keyed with another password.
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir_ / "finanz.sqlite.tmp", "earlier1"));
  // The leftover .tmp from an earlier attempt does not change the plain file's state.
  EXPECT_EQ(status(), "needs_migration");

  auto key = db_migrate(state_, kPw);
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_EQ(key->size(), 19u);
  EXPECT_EQ(status(), "unlocked");
  // After the migration no .tmp file remains beside the database.
  EXPECT_FALSE(fs::exists(dir_ / "finanz.sqlite.tmp"));
  // The plain booking now belongs to the default account, id 1.
  EXPECT_EQ(*on_slot("SELECT account_id FROM tx WHERE desc = 'plain'"), 1);
  EXPECT_EQ(*on_slot("SELECT count(*) FROM accounts"), 1);
  EXPECT_EQ(*on_slot("SELECT count(*) FROM monthly_budgets"), 0);
  EXPECT_TRUE(recovery_read(db_path(), *key).ok());

  ASSERT_TRUE(db_lock(state_).ok());
  EXPECT_EQ(status(), "locked");
  // The migrated file unlocks again under the same password after a lock.
  ASSERT_TRUE(db_unlock(state_, kPw).ok());
}

// Each param is an OlderFile: the SQL of an older plain database, the bookings text expected after
// migration, and a name for the test.
class MigrateOlderFile : public Lifecycle, public testing::WithParamInterface<OlderFile> {};

// The commands read the database db_migrate hands over at once, without a lock and an unlock in
// between: it has the shape of a new one, and what an unlock of the same file encrypted gives it.
TEST_P(MigrateOlderFile, HandsOverWhatAnUnlockOfTheSameFileEncryptedGives) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir_ / "new.sqlite", kPw));
  auto fresh = open_keyed(dir_ / "new.sqlite", kPw);
  ASSERT_TRUE(fresh.ok());
  // The column shape of a freshly made database, which the migrated one must match.
  const std::string new_columns = answers(*fresh, kShapeQueries)[0];

  ASSERT_NO_FATAL_FAILURE(make_plain_db(GetParam().sql));
  ASSERT_TRUE(db_migrate(state_, kPw).ok());
  std::vector<std::string> migrated = answers_on_slot(state_, kShapeQueries);
  EXPECT_EQ(migrated[0], new_columns);
  std::vector<std::string> migrated_rows = answers_on_slot(state_, kRowQueries);
  EXPECT_EQ(migrated_rows[0], GetParam().bookings);
  EXPECT_EQ(migrated_rows[1], "1:Hauptkonto::checking:#4f7cff:1");

  DbState unlocked_state(dir_ / "encrypted.sqlite");
  // The same older file, encrypted under kPw, goes through db_unlock in a second state, and both
  // paths must give the same shape and rows.
  ASSERT_NO_FATAL_FAILURE(testing_files::make_encrypted_older_db(dir_ / "encrypted.sqlite", kPw, GetParam()));
  ASSERT_TRUE(db_unlock(unlocked_state, kPw).ok());
  EXPECT_EQ(migrated, answers_on_slot(unlocked_state, kShapeQueries));
  EXPECT_EQ(migrated_rows, answers_on_slot(unlocked_state, kRowQueries));
}

INSTANTIATE_TEST_SUITE_P(All, MigrateOlderFile, testing::ValuesIn(kOlderFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, MigrateRefusesAnEncryptedDatabase) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kPw, 1));
  std::string before = read_file(db_path());
  auto key = db_migrate(state_, kPw);
  ASSERT_FALSE(key.ok());
  // Migrate takes only plain databases; the encrypted file stays byte for byte the same and
  // nothing is opened.
  EXPECT_EQ(key.error().text, "db_already_encrypted");
  EXPECT_EQ(read_file(db_path()), before);
  EXPECT_TRUE(slot_is_empty());
}

TEST_F(Lifecycle, MigrateKeepsAPasswordWithQuotesWorking) {
  ASSERT_NO_FATAL_FAILURE(make_plain_db("CREATE TABLE tx (id INTEGER PRIMARY KEY, date TEXT, category TEXT);"));
  // After migrating, the file must open under exactly this text, single quotes included.
  const std::string quoted = "it's 4 o'clock";
  ASSERT_TRUE(db_migrate(state_, SecretString(quoted)).ok());
  ASSERT_TRUE(db_lock(state_).ok());
  EXPECT_EQ(tx_count(db_path(), quoted), 0);
}

TEST_F(Lifecycle, ResetDeletesOnlyTheDatabaseFile) {
  auto key = db_setup(state_, kPw);
  ASSERT_TRUE(key.ok());
  // backup_create adds one file to the backups folder, which the reset must keep.
  ASSERT_TRUE(backup_create(state_, std::nullopt).ok());
  auto reset = db_reset(state_);
  ASSERT_TRUE(reset.ok());
  EXPECT_TRUE(*reset);
  EXPECT_TRUE(slot_is_empty());
  EXPECT_FALSE(fs::exists(db_path()));
  // The recovery file stays beside the deleted database.
  EXPECT_TRUE(fs::exists(recovery_path_for(db_path())));
  EXPECT_EQ(backup_names().size(), 1u);
  EXPECT_EQ(status(), "needs_setup");
  EXPECT_TRUE(db_reset(state_).ok());  // already absent
  EXPECT_TRUE(db_lock(state_).ok());   // already locked
}

TEST_F(Lifecycle, ResetDeletesAFileButNeverAFolder) {
  // A folder at the database path is refused with "Is a directory" and left in place.
  fs::create_directories(db_path());
  auto reset = db_reset(state_);
  ASSERT_FALSE(reset.ok());
  EXPECT_EQ(reset.error().text, "Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(db_path()));
}

}  // namespace
}  // namespace morvane::store

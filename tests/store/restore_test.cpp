/*
 * Tests of backup_restore against an active database holding one transaction, whose keyed
 * connection sits in the slot, and a backup holding three, so that tx_count shows which file ended
 * up active. A successful restore saves the previous file as a pre-restore copy named from the
 * fixed clock, puts the source in its place and empties the slot. It replies with an empty text
 * when the password is unchanged and with a new recovery key when it differs. The listed refusals
 * and the poisoned lock leave the slot and the file as they were. A schema failure after the copy
 * puts the previous file back, and a failed pre-restore copy stops the restore with the slot
 * already emptied.
 */
#include <gtest/gtest.h>

#include "store/backups.h"
#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store/recovery.h"
#include "store_files_fixture.h"

namespace morvane::store {
namespace {

using testing_files::DataFolderTest;
using testing_files::local_time;
using testing_files::make_encrypted_db;
using testing_files::tx_count;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

constexpr const char* kCurrentPw = "current1";
constexpr const char* kOtherPw = "other22";
// Most tests pass only this bare name, so backup_restore must resolve it against the backups
// folder; other tests pass full paths.
constexpr const char* kBackupName = "Morvane-backup-2025-01-01_080000-manual.sqlite";

// The active database holds 1 transaction under kCurrentPw, and is open in the slot; a backup
// holding 3 transactions lies in the backups folder.
class Restore : public DataFolderTest {
 protected:
  // The connection is keyed before it goes into the slot, as an unlock would leave it. The clock
  // is fixed so that the pre-restore copy gets the predictable timestamp used in prerestore().
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kCurrentPw, 1));
    auto conn = Connection::open(db_path());
    ASSERT_TRUE(key_connection(*conn, kCurrentPw).ok());
    **state_.conn.lock() = std::move(*conn);
    fs::create_directories(backups());
    MORVANE_FIX_CLOCK(local_time(2025, 3, 1, 9, 15, 2));
  }
  // Three rows by default, against the active database's one, so a count of 3 at db_path() proves
  // the backup was put in place.
  void make_backup(std::string_view password, int rows = 3) {
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(backups() / kBackupName, password, rows));
  }
  // The timestamp part of this name is the clock fixed in SetUp, written as date then hours,
  // minutes and seconds.
  fs::path prerestore() const { return backups() / "Morvane-backup-2025-03-01_091502-prerestore.sqlite"; }
};

// An unchanged password needs no new recovery key. The reply stays empty and the existing recovery
// file is not rewritten, while the old one-row file survives as the pre-restore copy.
TEST_F(Restore, SamePasswordRepliesEmptyAndKeepsTheRecoveryFile) {
  make_backup(kCurrentPw);
  write_file(recovery_path_for(db_path()), "untouched");
  auto restored = backup_restore(state_, kBackupName, kCurrentPw);
  ASSERT_TRUE(restored.ok()) << restored.error().text;
  EXPECT_EQ(*restored, "");
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 3);
  EXPECT_EQ(tx_count(prerestore(), kCurrentPw), 1);
  EXPECT_EQ(read_file(recovery_path_for(db_path())), "untouched");
  EXPECT_TRUE(slot_is_empty());
  EXPECT_NE(log_text().find("[INFO] [backup] Backup restored: " + std::string(kBackupName) +
                            " (previous state saved as Morvane-backup-2025-03-01_091502-prerestore.sqlite)\n"),
            std::string::npos);
}

// A changed password yields a 19-character key. recovery_read with it must give back kOtherPw, and
// the password itself must never reach the log.
TEST_F(Restore, OtherPasswordIssuesAKeyThatOpensTheNewRecoveryFile) {
  make_backup(kOtherPw);
  auto restored = backup_restore(state_, kBackupName, kOtherPw);
  ASSERT_TRUE(restored.ok()) << restored.error().text;
  ASSERT_EQ(restored->size(), 19u);
  EXPECT_EQ(tx_count(db_path(), kOtherPw), 3);
  auto stored = recovery_read(db_path(), *restored);
  ASSERT_TRUE(stored.ok()) << stored.error().text;
  EXPECT_TRUE(*stored == kOtherPw);
  EXPECT_EQ(log_text().find(kOtherPw), std::string::npos);
}

// The backup holds only a bare tx table. monthly_budgets being readable afterwards proves the
// schema batch ran on the restored file.
TEST_F(Restore, SchemaBatchRunsOnTheRestoredCopy) {
  {
    auto conn = Connection::open(backups() / kBackupName);
    ASSERT_TRUE(key_connection(*conn, kCurrentPw).ok());
    ASSERT_TRUE(conn->execute_batch("CREATE TABLE tx (id INTEGER PRIMARY KEY, date TEXT, category TEXT);").ok());
  }
  ASSERT_TRUE(backup_restore(state_, kBackupName, kCurrentPw).ok());
  auto conn = Connection::open(db_path(), OpenMode::kReadOnly);
  ASSERT_TRUE(key_connection(*conn, kCurrentPw).ok());
  EXPECT_TRUE(conn->execute_batch("SELECT count(*) FROM monthly_budgets;").ok());
}

// The password is checked before anything moves: no pre-restore copy is made and the slot keeps
// its connection.
TEST_F(Restore, WrongPasswordChangesNothingAndKeepsTheConnection) {
  make_backup(kOtherPw);
  auto restored = backup_restore(state_, kBackupName, kCurrentPw);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error().text, "backup_wrong_password");
  EXPECT_FALSE(slot_is_empty());
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 1);
  EXPECT_FALSE(fs::exists(prerestore()));
}

// One source that backup_restore must refuse, with the error text it must report.
struct RefusedSource {
  const char* name;
  const char* filename;  // "$DB" stands for the active database's full path
  const char* error;
};
// Only a lowercase ".sqlite" extension is accepted, and the active file may not restore over
// itself. A file of filler bytes cannot be told apart from a wrong key, so it reports
// backup_wrong_password.
const RefusedSource kRefusedSources[] = {
    {"missing", "Morvane-backup-none.sqlite", "backup_not_found"},
    {"folder", "Morvane-backup-dir.sqlite", "backup_not_found"},
    {"capital_extension", "Morvane-backup-x.SQLITE", "backup_invalid_file"},
    {"no_extension", "Morvane-backup-x", "backup_invalid_file"},
    {"active_database_itself", "$DB", "backup_invalid_file"},
    {"not_a_database", "Morvane-backup-text.sqlite", "backup_wrong_password"},
    {"no_tx_table", "Morvane-backup-notx.sqlite", "backup_invalid_file"},
};
// Lets gtest print a case by its name instead of raw bytes.
void PrintTo(const RefusedSource& c, std::ostream* os) { *os << c.name; }
class RestoreRefuses : public Restore, public testing::WithParamInterface<RefusedSource> {};
// Every candidate source is built in each run, so each case fails on its own property while its
// neighbours exist beside it.
TEST_P(RestoreRefuses, BeforeTouchingTheSlotOrTheFile) {
  fs::create_directories(backups() / "Morvane-backup-dir.sqlite");
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(backups() / "Morvane-backup-x.SQLITE", kCurrentPw));
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(backups() / "Morvane-backup-x", kCurrentPw));
  write_file(backups() / "Morvane-backup-text.sqlite", std::string(4096, 'z'));
  {
    auto conn = Connection::open(backups() / "Morvane-backup-notx.sqlite");
    ASSERT_TRUE(key_connection(*conn, kCurrentPw).ok());
    ASSERT_TRUE(conn->execute_batch("CREATE TABLE other (x);").ok());
  }
  std::string filename = GetParam().filename;
  // The active path is only known at run time, so the table holds a marker that is replaced here.
  if (filename == "$DB") filename = db_path().string();
  auto restored = backup_restore(state_, filename, kCurrentPw);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error().text, GetParam().error);
  EXPECT_FALSE(slot_is_empty());
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 1);
}
// Test names come from the name field, e.g. RestoreRefuses/All.no_tx_table.
INSTANTIATE_TEST_SUITE_P(All, RestoreRefuses, testing::ValuesIn(kRefusedSources),
                         [](const auto& info) { return std::string(info.param.name); });

// A full path outside the backups folder is accepted as the source; the two rows it holds become
// the active database.
TEST_F(Restore, TakesAPathFromAnywhere) {
  fs::create_directories(dir_ / "elsewhere");
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir_ / "elsewhere" / "copy.sqlite", kCurrentPw, 2));
  auto restored = backup_restore(state_, (dir_ / "elsewhere" / "copy.sqlite").string(), kCurrentPw);
  ASSERT_TRUE(restored.ok()) << restored.error().text;
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 2);
}

// The schema batch creates an index called idx_tx_date, so a table of that name makes it fail on
// the copy. The engine's message comes back after "restore_failed: ". The one-row file is back,
// the pre-restore copy stays, and the slot stays empty.
TEST_F(Restore, FailedSchemaPutsThePreviousFileBack) {
  {
    // A table in the place of an index of the schema makes the batch fail on the copy.
    auto conn = Connection::open(backups() / kBackupName);
    ASSERT_TRUE(key_connection(*conn, kCurrentPw).ok());
    ASSERT_TRUE(conn->execute_batch("CREATE TABLE tx (id INTEGER); CREATE TABLE idx_tx_date (x);").ok());
  }
  auto restored = backup_restore(state_, kBackupName, kCurrentPw);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error().text, "restore_failed: there is already a table named idx_tx_date");
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 1);
  EXPECT_TRUE(fs::exists(prerestore()));
  EXPECT_TRUE(slot_is_empty());
  EXPECT_NE(log_text().find("[ERROR] [backup] Restore failed, previous state put back: there is already a table "
                            "named idx_tx_date\n"),
            std::string::npos);
}

// A folder at the pre-restore path makes the copy fail. The slot has already been emptied by then,
// but the active file keeps its one row.
TEST_F(Restore, FailedPrerestoreCopyLeavesTheFileAndLocks) {
  make_backup(kCurrentPw);
  fs::create_directories(prerestore());  // the copy cannot replace a folder
  auto restored = backup_restore(state_, kBackupName, kCurrentPw);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error().text, "prerestore_backup_failed");
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 1);
  EXPECT_TRUE(slot_is_empty());
}

// Restoring the pre-restore file of the same second would write the copy over its own source. The
// restore is refused and the source keeps its three rows.
TEST_F(Restore, APrerestoreCopyOfTheSameSecondIsNotOverwrittenByItsOwnRestore) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(prerestore(), kCurrentPw, 3));
  auto restored = backup_restore(state_, prerestore().filename().string(), kCurrentPw);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error().text, "prerestore_backup_failed");
  EXPECT_EQ(tx_count(prerestore(), kCurrentPw), 3);
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 1);
  EXPECT_TRUE(slot_is_empty());
}

// Without a slot connection or a file there is nothing to save and no old password to compare. No
// pre-restore copy is made and a new 19-character key is issued.
TEST_F(Restore, RestoresALostDatabaseWithoutAPrerestoreCopy) {
  make_backup(kCurrentPw);
  **state_.conn.lock() = std::nullopt;
  fs::remove(db_path());
  auto restored = backup_restore(state_, kBackupName, kCurrentPw);
  ASSERT_TRUE(restored.ok()) << restored.error().text;
  EXPECT_EQ(restored->size(), 19u);  // nothing to compare the password with: a new key
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 3);
  EXPECT_FALSE(fs::exists(prerestore()));
}

// Only a database file that is not there is restored without a pre-restore copy: one whose path
// cannot be examined (here a loop of links on the way to it) is not taken for lost.
TEST_F(Restore, ADatabaseFileThatCannotBeExaminedIsNotReplacedUnsaved) {
  make_backup(kOtherPw);
  // The relative link target resolves to the link itself, so any lookup through dir_/schleife
  // loops instead of reporting a missing file.
  fs::create_symlink("schleife", dir_ / "schleife");
  DbState behind_a_loop(dir_ / "schleife" / "finanz.sqlite");
  auto restored = backup_restore(behind_a_loop, (backups() / kBackupName).string(), kOtherPw);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error().text, "prerestore_backup_failed");
  // The source backup is left whole by the refused restore.
  EXPECT_EQ(tx_count(backups() / kBackupName, kOtherPw), 3);
}

// The lock is checked before any file work, so neither the active file nor a pre-restore copy
// changes.
TEST_F(Restore, PoisonedConnectionLockFailsBeforeTheFileChanges) {
  make_backup(kCurrentPw);
  state_.conn.poison();
  auto restored = backup_restore(state_, kBackupName, kCurrentPw);
  ASSERT_FALSE(restored.ok());
  EXPECT_EQ(restored.error().text, kPoisonedLockText);
  EXPECT_EQ(tx_count(db_path(), kCurrentPw), 1);
  EXPECT_FALSE(fs::exists(prerestore()));
}

}  // namespace
}  // namespace morvane::store

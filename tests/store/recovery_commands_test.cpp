/*
 * Tests the recovery commands: recovering with a recovery key and a new password, regenerating the
 * key with the current password, and taking a pending key. The fixture builds a database with
 * three transactions under the old password and writes its recovery file for the test key. It can
 * optionally leave that database unlocked in the connection slot. Each test then checks which
 * password opens the database, which key opens the recovery file and what the slot sees, including
 * that failures leave all three as they were.
 */
#include "store/recovery_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "older_database_fixture.h"
#include "slot_fixture.h"
#include "store/cipher.h"
#include "store/lifecycle.h"
#include "store/recovery.h"
#include "store/recovery_internal.h"
#include "store_files_fixture.h"
#include "test_passwords.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_files::answers;
using testing_files::answers_on_slot;
using testing_files::kRowQueries;
using testing_files::kShapeQueries;
using testing_files::make_encrypted_db;
using testing_files::OlderFile;
using testing_files::put_in_slot;
using testing_files::slot_tx_count;
using testing_files::tx_count;
using testing_support::read_file;

// A recovery file of the older format, as earlier versions wrote it.
void write_older_format(const fs::path& db, std::string_view key, std::string_view password) {
  using namespace recovery_detail;
  // The older layout is a digest of the canonical key, a colon, and then, in hex, the password
  // XORed with the repeated SHA-256 of that canonical key.
  std::string canonical = recovery_key_canonical(key);
  DerivedKey digest = sha256(canonical);
  Bytes encrypted = xor_with_key(Bytes(password.begin(), password.end()), Bytes(digest.begin(), digest.end()));
  testing_support::write_file(recovery_path_for(db), recovery_key_digest(canonical) + ":" + hex_encode(encrypted));
}

class RecoveryCommandsTest : public testing_files::DataFolderTest {
 protected:
  // Three transactions under kOld let later checks tell whether the rows survived and which
  // password opens the file.
  void make_db(bool unlocked) {
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 3));
    ASSERT_TRUE(recovery_write(db_path(), kKey, kOld).ok());
    if (unlocked) {
      ASSERT_NO_FATAL_FAILURE(put_in_slot(state_, db_path(), kOld));
    }
  }
  // True only when the file opens with this key and yields exactly this password.
  bool stored_password_is(const SecretString& key, std::string_view password) {
    auto stored = recovery_read(db_path(), key);
    return stored.ok() && *stored == password;
  }
};

TEST_F(RecoveryCommandsTest, RecoverReplacesTheOpenConnectionAndTheKey) {
  ASSERT_NO_FATAL_FAILURE(make_db(/*unlocked=*/true));
  // The key is passed as a lowercase string without separators and still opens the file written
  // with kKey.
  auto key = db_recover(state_, "abcdefghjklmnpqr", kNew);
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_EQ(key->size(), 19u);
  // The slot's connection still sees all three transactions.
  EXPECT_EQ(slot_tx_count(state_), 3);
  EXPECT_EQ(tx_count(db_path(), kNew), 3);
  // Under the old password tx_count now answers -1, the same answer it gives below for a password
  // the file was never keyed with.
  EXPECT_EQ(tx_count(db_path(), kOld), -1);
  EXPECT_TRUE(stored_password_is(*key, kNew));
  // The old key no longer opens the recovery file, and any pending key is cleared.
  EXPECT_EQ(recovery_read(db_path(), kKey).error().text, "recovery_key_wrong");
  EXPECT_FALSE(state_.pending_recovery.lock().value()->has_value());
  // A write through the slot makes four transactions when read under the new password, so the
  // slot's connection works on the rekeyed file.
  EXPECT_EQ(testing_files::tx_count_after_slot_write(state_, db_path(), kNew), 4);
}

TEST_F(RecoveryCommandsTest, RecoverUnlocksALockedDatabase) {
  ASSERT_NO_FATAL_FAILURE(make_db(false));
  auto key = db_recover(state_, kKey, kNew);
  ASSERT_TRUE(key.ok()) << key.error().text;
  // Recovering a locked database leaves it open in the slot.
  EXPECT_EQ(slot_tx_count(state_), 3);
}

TEST_F(RecoveryCommandsTest, RecoverFromTheOlderFormatLeavesVersion2) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 1));
  write_older_format(db_path(), kKey, kOld);
  auto key = db_recover(state_, kKey, kNew);
  ASSERT_TRUE(key.ok()) << key.error().text;
  // The recovery file is rewritten in the current format, which starts with v2:.
  EXPECT_EQ(testing_support::read_file(dir_ / "finanz.recovery").substr(0, 3), "v2:");
  EXPECT_TRUE(stored_password_is(*key, kNew));
  EXPECT_EQ(tx_count(db_path(), kNew), 1);
}

class RecoverOlderDatabase : public RecoveryCommandsTest, public testing::WithParamInterface<OlderFile> {};

// Recovered before its first unlock in this version, an older database is let in as an unlock
// would let it in: the commands read it at once, with no lock and unlock in between, and the file
// under the new password holds the same for the next start.
TEST_P(RecoverOlderDatabase, LetsTheUserInWithWhatAnUnlockGives) {
  // An older database is first unlocked normally in a separate state, to record what an unlock
  // shows.
  DbState unlocked_state(dir_ / "unlocked.sqlite");
  ASSERT_NO_FATAL_FAILURE(testing_files::make_encrypted_older_db(dir_ / "unlocked.sqlite", kOld, GetParam()));
  ASSERT_TRUE(db_unlock(unlocked_state, kOld).ok());
  const std::vector<std::string> unlocked_shape = answers_on_slot(unlocked_state, kShapeQueries);
  const std::vector<std::string> unlocked_rows = answers_on_slot(unlocked_state, kRowQueries);
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(dir_ / "new.sqlite", kOld));
  auto fresh = open_keyed(dir_ / "new.sqlite", kOld);
  ASSERT_TRUE(fresh.ok());
  // The unlocked older file already has every column a new database has.
  ASSERT_EQ(unlocked_shape[0], answers(*fresh, kShapeQueries)[0]);  // every column of a new database

  ASSERT_NO_FATAL_FAILURE(testing_files::make_encrypted_older_db(db_path(), kOld, GetParam()));
  ASSERT_TRUE(recovery_write(db_path(), kKey, kOld).ok());
  auto key = db_recover(state_, kKey, kNew);
  ASSERT_TRUE(key.ok()) << key.error().text;
  // After recovery the slot gives the same shape and rows as after that unlock, without a lock and
  // unlock in between.
  EXPECT_EQ(answers_on_slot(state_, kShapeQueries), unlocked_shape);
  std::vector<std::string> rows = answers_on_slot(state_, kRowQueries);
  EXPECT_EQ(rows[0], GetParam().bookings);
  EXPECT_EQ(rows[1], "1:Hauptkonto::checking:#4f7cff:1");
  EXPECT_EQ(rows, unlocked_rows);

  // Reopened under the new password, the file gives the same answers, so the changes are on disk
  // and not only in the open connection.
  auto next_start = open_keyed(db_path(), kNew);
  ASSERT_TRUE(next_start.ok());
  EXPECT_EQ(answers(*next_start, kShapeQueries), unlocked_shape);
  EXPECT_EQ(answers(*next_start, kRowQueries), unlocked_rows);
}

INSTANTIATE_TEST_SUITE_P(All, RecoverOlderDatabase, testing::ValuesIn(testing_files::kOlderFiles),
                         [](const auto& info) { return std::string(info.param.name); });

struct RecoverFailure {
  const char* name;
  const char* key;
  std::string_view new_password;
  const char* recovery_content;  // nullptr: no recovery file at all; "" : the one make_db wrote
  const char* error;
};
void PrintTo(const RecoverFailure& c, std::ostream* os) { *os << c.name; }

// The new password's rules are checked first: abcd1 is five bytes and abcdefg has no digit, so
// both fail before the missing file or the wrong key is noticed. A NUL byte in the password is
// refused before any rekey.
const RecoverFailure kRecoverFailures[] = {
    {"rule_before_missing_file", kKey, "abcd1", nullptr, "pw_too_short"},
    {"rule_before_wrong_key", "ZZZZ-ZZZZ-ZZZZ-ZZZZ", "abcdefg", "", "pw_needs_letter_and_digit"},
    {"no_recovery_file", kKey, kNew, nullptr, "no_recovery_file"},
    {"wrong_key", "ZZZZ-ZZZZ-ZZZZ-ZZZZ", kNew, "", "recovery_key_wrong"},
    {"damaged_file", kKey, kNew, "v2:00:11", "recovery_file_corrupt"},
    {"nul_in_new_password_refused_before_rekey", kKey, std::string_view("neu2\0pass", 9), "", kPasswordNulText},
};

class RecoverFails : public RecoveryCommandsTest, public testing::WithParamInterface<RecoverFailure> {};

TEST_P(RecoverFails, AndLeavesEverythingAsItWas) {
  const RecoverFailure& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(make_db(/*unlocked=*/true));
  // nullptr removes the recovery file, an empty string keeps the one make_db wrote, and anything
  // else overwrites it.
  if (!c.recovery_content) {
    fs::remove(dir_ / "finanz.recovery");
  } else if (*c.recovery_content) {
    testing_support::write_file(dir_ / "finanz.recovery", c.recovery_content);
  }
  auto key = db_recover(state_, c.key, SecretString(std::string(c.new_password)));
  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error().text, c.error);
  // Whatever failed, the database still opens with the old password and the slot still sees three
  // transactions.
  EXPECT_EQ(tx_count(db_path(), kOld), 3);
  EXPECT_EQ(slot_tx_count(state_), 3);
}

INSTANTIATE_TEST_SUITE_P(All, RecoverFails, testing::ValuesIn(kRecoverFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryCommandsTest, RecoverWithAStalePasswordFailsToDecrypt) {
  ASSERT_NO_FATAL_FAILURE(make_db(true));
  // The file now stores a password that does not open the database, so recovery fails and the
  // database keeps the old password.
  ASSERT_TRUE(recovery_write(db_path(), kKey, "other9pw").ok());
  EXPECT_EQ(db_recover(state_, kKey, kNew).error().text, "recovery_decrypt_failed");
  EXPECT_EQ(tx_count(db_path(), kOld), 3);
}

TEST_F(RecoveryCommandsTest, RecoverWithoutDatabaseFileCreatesNone) {
  ASSERT_TRUE(recovery_write(db_path(), kKey, kOld).ok());
  // Without a database file recovery fails and creates none, and the recovery file still holds the
  // old password.
  EXPECT_EQ(db_recover(state_, kKey, kNew).error().text, "no_db");
  EXPECT_FALSE(fs::exists(db_path()));
  EXPECT_TRUE(stored_password_is(kKey, kOld));
}

// Every file is written before the database changes: a write that fails, or a slot that cannot
// be taken, leaves the old password, the old key and the connection in the slot as they were.
TEST_F(RecoveryCommandsTest, RecoverWhoseRecoveryFileCannotBeWrittenChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(make_db(true));
  // A directory at the temporary path makes writing the new recovery file fail.
  fs::create_directory(dir_ / "finanz.recovery.tmp");
  auto key = db_recover(state_, kKey, kNew);
  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error().text, "Is a directory (os error 21)");
  // The database was not rekeyed, the old key still works, and writing through the slot still
  // works under the old password.
  EXPECT_EQ(tx_count(db_path(), kNew), -1);
  EXPECT_TRUE(stored_password_is(kKey, kOld));
  EXPECT_EQ(testing_files::tx_count_after_slot_write(state_, db_path(), kOld), 4);
}

TEST_F(RecoveryCommandsTest, RecoverWithPoisonedConnectionLockChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(make_db(false));
  // With the connection lock poisoned, the command fails before rekeying and leaves no staged
  // recovery file.
  state_.conn.poison();
  EXPECT_EQ(db_recover(state_, kKey, kNew).error().text, kPoisonedLockText);
  EXPECT_EQ(tx_count(db_path(), kOld), 3);
  EXPECT_TRUE(stored_password_is(kKey, kOld));
  EXPECT_FALSE(fs::exists(dir_ / "finanz.recovery.staged"));
}

TEST_F(RecoveryCommandsTest, PoisonedPathFailsEveryCommand) {
  state_.db_path.poison();
  EXPECT_EQ(db_recover(state_, kKey, kNew).error().text, kPoisonedLockText);
  EXPECT_EQ(db_regenerate_recovery(state_, kOld).error().text, kPoisonedLockText);
  EXPECT_EQ(recovery_take_pending(state_).error().text, kPoisonedLockText);
}

// Regenerating on a locked database writes the missing recovery file but does not unlock, so the
// slot stays empty.
TEST_F(RecoveryCommandsTest, RegenerateCreatesAMissingFileAndLeavesTheSlot) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 1));
  auto key = db_regenerate_recovery(state_, kOld);
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_TRUE(stored_password_is(*key, kOld));
  EXPECT_EQ(slot_tx_count(state_), -1);
}

// While unlocked, regenerating replaces the key, the old key is rejected, and the slot keeps its
// connection.
TEST_F(RecoveryCommandsTest, RegenerateWhileUnlockedReplacesTheKey) {
  ASSERT_NO_FATAL_FAILURE(make_db(true));
  auto key = db_regenerate_recovery(state_, kOld);
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_TRUE(stored_password_is(*key, kOld));
  EXPECT_EQ(recovery_read(db_path(), kKey).error().text, "recovery_key_wrong");
  EXPECT_EQ(slot_tx_count(state_), 3);
}

TEST_F(RecoveryCommandsTest, RegenerateWithWrongPasswordChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(make_db(false));
  // A wrong password gives pw_wrong, and a password with a NUL byte gives its own error; neither
  // touches the recovery file.
  EXPECT_EQ(db_regenerate_recovery(state_, "falsch1").error().text, "pw_wrong");
  EXPECT_EQ(db_regenerate_recovery(state_, SecretString(std::string("alt1\0pass", 9))).error().text, kPasswordNulText);
  EXPECT_TRUE(stored_password_is(kKey, kOld));
}

TEST_F(RecoveryCommandsTest, RegenerateWithoutDatabaseFileCreatesNothing) {
  auto key = db_regenerate_recovery(state_, kOld);
  ASSERT_FALSE(key.ok());
  // The error is the database library's open failure, and neither a database nor a recovery file
  // appears.
  EXPECT_EQ(key.error().text, "unable to open database file");
  EXPECT_FALSE(fs::exists(db_path()));
  EXPECT_FALSE(fs::exists(dir_ / "finanz.recovery"));
}

class TakePendingTest : public testing_files::DataFolderTest {
 protected:
  // A key pending for `db`, with the recovery file it opens.
  void set_pending(const fs::path& db, const std::string& key) {
    // The pending entry also keeps the file's current content, so a later take can notice that the
    // file was replaced.
    ASSERT_TRUE(recovery_write(db, SecretString(key), kOld).ok());
    **state_.pending_recovery.lock() = PendingRecovery{db, SecretString(key), read_file(recovery_path_for(db))};
  }
};

// With nothing pending the take gives nothing; after one take hands out the key, the key is gone.
TEST_F(TakePendingTest, HandsTheKeyOutOnce) {
  EXPECT_FALSE(recovery_take_pending(state_)->has_value());
  ASSERT_NO_FATAL_FAILURE(set_pending(db_path(), kKey));
  EXPECT_EQ(*recovery_take_pending(state_), std::optional<std::string>(kKey));
  EXPECT_FALSE(recovery_take_pending(state_)->has_value());
}

TEST_F(TakePendingTest, KeyWhoseRecoveryFileWasReplacedIsDiscarded) {
  ASSERT_NO_FATAL_FAILURE(set_pending(db_path(), kKey));
  // Writing the file for another key makes the pending key stale, so the take discards it.
  ASSERT_TRUE(recovery_write(db_path(), "ZZZZ-ZZZZ-ZZZZ-ZZZZ", kOld).ok());
  EXPECT_FALSE(recovery_take_pending(state_)->has_value());
}

// A take drops a key that is pending for a database other than the active one, so the key is still
// gone after that database becomes active.
TEST_F(TakePendingTest, KeyOfAnotherDatabaseIsDiscarded) {
  ASSERT_NO_FATAL_FAILURE(set_pending(dir_ / "finanz_p2.sqlite", kKey));
  EXPECT_FALSE(recovery_take_pending(state_)->has_value());
  **state_.db_path.lock() = dir_ / "finanz_p2.sqlite";
  EXPECT_FALSE(recovery_take_pending(state_)->has_value());
}

TEST_F(TakePendingTest, PathsCompareByComponent) {
  // A doubled slash still names the active database, so paths match by component and not by
  // string.
  ASSERT_NO_FATAL_FAILURE(set_pending(dir_.path().string() + "//finanz.sqlite", kKey));
  EXPECT_EQ(*recovery_take_pending(state_), std::optional<std::string>(kKey));
}

TEST_F(TakePendingTest, PoisonedPendingSlot) {
  state_.pending_recovery.poison();
  EXPECT_EQ(recovery_take_pending(state_).error().text, kPoisonedLockText);
}

}  // namespace
}  // namespace morvane::store

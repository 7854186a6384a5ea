/*
 * Tests db_change_password on an encrypted database under kOld with two transactions. The checks
 * run in a fixed order: the old password first, then the new password's rules, then the need for
 * an unlocked slot. When a recovery file exists, its temporary file is written before the database
 * is re-keyed, and on success the reply is a new 19-character recovery key. Without a recovery
 * file the reply is "" and no file is created. After any failure the tests check that the file,
 * the slot's connection and the recovery file all still work under the old password.
 */
#include "store/password_change.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "slot_fixture.h"
#include "store/cipher.h"
#include "store/recovery.h"
#include "store_files_fixture.h"
#include "test_passwords.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_files::make_encrypted_db;
using testing_files::put_in_slot;
using testing_files::slot_tx_count;
using testing_files::tx_count;

// The user-facing texts are compared exactly as written.
constexpr const char* kWrongOld = "Aktuelles Passwort ist falsch.";
constexpr const char* kTooShort = "Neues Passwort muss mindestens 6 Zeichen lang sein.";
constexpr const char* kNeedsText = "Neues Passwort muss mindestens einen Buchstaben und eine Zahl enthalten.";

class PasswordChangeTest : public testing_files::DataFolderTest {
 protected:
  // unlocked puts an open connection in the state's slot; with_recovery_file stores kOld under
  // kOldKey.
  void make_db(bool unlocked, bool with_recovery_file) {
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 2));
    if (unlocked) {
      ASSERT_NO_FATAL_FAILURE(put_in_slot(state_, db_path(), kOld));
    }
    if (with_recovery_file) {
      ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
    }
  }
  fs::path recovery_file() const { return dir_ / "finanz.recovery"; }
};

TEST_F(PasswordChangeTest, ReencryptsKeepsTheSlotUsableAndIssuesANewKey) {
  ASSERT_NO_FATAL_FAILURE(make_db(/*unlocked=*/true, /*with_recovery_file=*/true));
  // Afterwards only kNew opens the file, the old key no longer reads the recovery file, and
  // pending_recovery is empty.
  auto key = db_change_password(state_, kOld, kNew);
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_EQ(key->size(), 19u);
  EXPECT_EQ(slot_tx_count(state_), 2);
  EXPECT_EQ(tx_count(db_path(), kNew), 2);
  EXPECT_EQ(tx_count(db_path(), kOld), -1);
  auto stored = recovery_read(db_path(), *key);
  ASSERT_TRUE(stored.ok()) << stored.error().text;
  EXPECT_TRUE(*stored == kNew);
  EXPECT_EQ(recovery_read(db_path(), kOldKey).error().text, "recovery_key_wrong");
  EXPECT_FALSE(state_.pending_recovery.lock().value()->has_value());
  // The slot writes one more row that a fresh open under kNew sees as 3, so the slot's connection
  // follows the new key.
  EXPECT_EQ(testing_files::tx_count_after_slot_write(state_, db_path(), kNew), 3);
}

TEST_F(PasswordChangeTest, WithoutRecoveryFileRepliesEmptyAndCreatesNone) {
  ASSERT_NO_FATAL_FAILURE(make_db(true, false));
  auto key = db_change_password(state_, kOld, kNew);
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_EQ(*key, "");
  EXPECT_FALSE(fs::exists(recovery_file()));
  EXPECT_EQ(tx_count(db_path(), kNew), 2);
}

TEST_F(PasswordChangeTest, SamePasswordAgainIsAcceptedWithANewKey) {
  ASSERT_NO_FATAL_FAILURE(make_db(true, true));
  // Reusing the current password is accepted and still issues a readable new key.
  auto key = db_change_password(state_, kOld, kOld);
  ASSERT_TRUE(key.ok()) << key.error().text;
  EXPECT_TRUE(recovery_read(db_path(), *key).ok());
  EXPECT_EQ(tx_count(db_path(), kOld), 2);
}

TEST_F(PasswordChangeTest, QuoteInNewPasswordOpensAsTyped) {
  ASSERT_NO_FATAL_FAILURE(make_db(true, false));
  // The quotes must reach the cipher as typed, since tx_count opens with this exact string.
  const std::string quoted = "it's'1a";
  ASSERT_TRUE(db_change_password(state_, kOld, SecretString(quoted)).ok());
  EXPECT_EQ(tx_count(db_path(), quoted), 2);
}

struct ChangeRuleCase {
  const char* name;
  const char* new_password;
  const char* error;
};
// Rows print by name only: they hold passwords.
void PrintTo(const ChangeRuleCase& c, std::ostream* os) { *os << c.name; }

// With the database locked, a new password that passes the rules reaches the locked message.
const ChangeRuleCase kChangeRuleCases[] = {
    {"six_ascii_passes", "abcde1", kLockedText},
    {"five_ascii_too_short", "abcd1", kTooShort},
    {"five_umlauts_counted_as_characters", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", kTooShort},
    {"short_without_digit_reports_length", "abcd", kTooShort},
    {"letters_only", "abcdefgh", kNeedsText},
    {"digits_only", "12345678", kNeedsText},
    {"superscript_two_counts_as_digit", "abcde\xC2\xB2", kLockedText},
};

class PasswordChangeRules : public PasswordChangeTest, public testing::WithParamInterface<ChangeRuleCase> {};

TEST_P(PasswordChangeRules, CheckedAfterTheOldPasswordAndBeforeTheSlot) {
  // Locked and without a recovery file: any password that passes the rules stops at kLockedText,
  // and the file keeps kOld.
  ASSERT_NO_FATAL_FAILURE(make_db(/*unlocked=*/false, /*with_recovery_file=*/false));
  auto changed = db_change_password(state_, kOld, GetParam().new_password);
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error().text, GetParam().error);
  EXPECT_EQ(tx_count(db_path(), kOld), 2);
}

INSTANTIATE_TEST_SUITE_P(All, PasswordChangeRules, testing::ValuesIn(kChangeRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordChangeTest, WrongOldPasswordComesFirstEvenLockedWithABadNewOne) {
  ASSERT_NO_FATAL_FAILURE(make_db(false, true));
  // "x" also breaks the rules, yet the wrong old password is reported first.
  EXPECT_EQ(db_change_password(state_, "falsch1", "x").error().text, kWrongOld);
  std::string before = testing_support::read_file(recovery_file());
  EXPECT_EQ(db_change_password(state_, "falsch1", kNew).error().text, kWrongOld);
  // The recovery file is left byte for byte as it was.
  EXPECT_EQ(testing_support::read_file(recovery_file()), before);
}

TEST_F(PasswordChangeTest, NulInEitherPasswordIsRefusedAndNothingChanges) {
  ASSERT_NO_FATAL_FAILURE(make_db(true, true));
  // The length constructor keeps the embedded NUL, so the string is 9 bytes.
  const std::string with_nul("neu2\0pass", 9);
  EXPECT_EQ(db_change_password(state_, kOld, SecretString(with_nul)).error().text, kPasswordNulText);
  EXPECT_EQ(db_change_password(state_, SecretString(with_nul), kNew).error().text, kPasswordNulText);
  EXPECT_EQ(tx_count(db_path(), kOld), 2);
  EXPECT_EQ(slot_tx_count(state_), 2);
  EXPECT_TRUE(recovery_read(db_path(), kOldKey).ok());
}

TEST_F(PasswordChangeTest, MissingDatabaseFileIsNotCreated) {
  // No make_db here: the open fails with SQLite's text, and no empty database is left behind.
  auto changed = db_change_password(state_, kOld, kNew);
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error().text, "unable to open database file");
  EXPECT_FALSE(fs::exists(db_path()));
}

TEST_F(PasswordChangeTest, PoisonedLocksFailWithoutChange) {
  ASSERT_NO_FATAL_FAILURE(make_db(true, true));
  // A poisoned connection lock fails before anything is re-keyed; the db_path lock is tested next
  // on the same state.
  state_.conn.poison();
  EXPECT_EQ(db_change_password(state_, kOld, kNew).error().text, kPoisonedLockText);
  EXPECT_EQ(tx_count(db_path(), kOld), 2);
  state_.db_path.poison();
  EXPECT_EQ(db_change_password(state_, kOld, kNew).error().text, kPoisonedLockText);
}

// The recovery file's temporary file is written before the database changes: when it cannot be,
// the old password and the old key stay in force, and the slot's connection goes on writing.
TEST_F(PasswordChangeTest, FailedRecoveryWriteLeavesTheOldPasswordAndKeyInForce) {
  ASSERT_NO_FATAL_FAILURE(make_db(true, true));
  // A folder at the temporary path makes writing the recovery file fail with the system's text.
  fs::create_directory(dir_ / "finanz.recovery.tmp");
  auto changed = db_change_password(state_, kOld, kNew);
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error().text, "Is a directory (os error 21)");
  EXPECT_EQ(tx_count(db_path(), kNew), -1);
  // The slot still writes under kOld, so its connection was not re-keyed.
  EXPECT_EQ(testing_files::tx_count_after_slot_write(state_, db_path(), kOld), 3);
  auto stored = recovery_read(db_path(), kOldKey);
  ASSERT_TRUE(stored.ok());
  EXPECT_TRUE(*stored == kOld);
  // No staged recovery file is left behind either.
  EXPECT_FALSE(fs::exists(dir_ / "finanz.recovery.staged"));
}

// What stands at the recovery file's path. Only a path that names nothing counts as no recovery
// file; one that cannot be examined fails the change before anything is re-keyed, with the
// system's text: otherwise the file would keep the old password, and the key the user holds
// would no longer recover the database.
struct RecoveryPathCase {
  const char* name;
  std::function<void(const fs::path& dir)> make;  // puts it at "finanz.recovery"
  const char* error;                              // null: the change goes through, replying ""
  bool needs_permissions = false;                 // root passes every permission check
};

// A loop of links and a folder that cannot be searched both fail to examine. A dangling link and a
// path through a regular file name nothing, so the change goes through with no recovery file.
const RecoveryPathCase kRecoveryPathCases[] = {
    {"a_loop_of_links", [](const fs::path& dir) { fs::create_symlink("finanz.recovery", dir / "finanz.recovery"); },
     "Too many levels of symbolic links (os error 40)"},
    {"a_link_into_a_folder_without_search_permission",
     [](const fs::path& dir) {
       fs::create_directory(dir / "gesperrt");
       testing_support::write_file(dir / "gesperrt" / "finanz.recovery", "v2:");
       // The target file exists, but removing the folder's permissions means it cannot be reached
       // through the link.
       fs::permissions(dir / "gesperrt", fs::perms::none);
       fs::create_symlink("gesperrt/finanz.recovery", dir / "finanz.recovery");
     },
     "Permission denied (os error 13)", /*needs_permissions=*/true},
    {"a_dangling_link_names_nothing",
     [](const fs::path& dir) { fs::create_symlink("fehlt.recovery", dir / "finanz.recovery"); }, nullptr},
    {"a_link_through_a_file_names_nothing",
     [](const fs::path& dir) { fs::create_symlink("finanz.sqlite/finanz.recovery", dir / "finanz.recovery"); },
     nullptr},
};
void PrintTo(const RecoveryPathCase& c, std::ostream* os) { *os << c.name; }

class PasswordChangeRecoveryPath : public PasswordChangeTest, public testing::WithParamInterface<RecoveryPathCase> {
 protected:
  // The error is ignored because most cases never create the folder.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_ / "gesperrt", fs::perms::owner_all, ignored);  // so that the folder can go
    PasswordChangeTest::TearDown();
  }
};

TEST_P(PasswordChangeRecoveryPath, ThatCannotBeExaminedFailsBeforeTheRekey) {
  const RecoveryPathCase& c = GetParam();
  if (c.needs_permissions && geteuid() == 0) GTEST_SKIP() << "root passes every permission check";
  ASSERT_NO_FATAL_FAILURE(make_db(/*unlocked=*/true, /*with_recovery_file=*/false));
  // Runs after make_db so that finanz.sqlite already exists as a file for the link through it.
  c.make(dir_.path());
  auto changed = db_change_password(state_, kOld, kNew);
  // A null error marks a path that names nothing: the change succeeds and replies "".
  if (!c.error) {
    ASSERT_TRUE(changed.ok()) << changed.error().text;
    EXPECT_EQ(*changed, "");
    EXPECT_EQ(tx_count(db_path(), kNew), 2);
    return;
  }
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error().text, c.error);
  // On failure neither the database nor the slot is re-keyed, and neither the staged nor the
  // temporary recovery file remains.
  EXPECT_EQ(tx_count(db_path(), kNew), -1);
  EXPECT_EQ(testing_files::tx_count_after_slot_write(state_, db_path(), kOld), 3);
  EXPECT_FALSE(fs::exists(dir_ / "finanz.recovery.staged"));
  EXPECT_FALSE(fs::exists(dir_ / "finanz.recovery.tmp"));
}

INSTANTIATE_TEST_SUITE_P(All, PasswordChangeRecoveryPath, testing::ValuesIn(kRecoveryPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::store

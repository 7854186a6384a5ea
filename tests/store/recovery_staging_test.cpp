#include "store/recovery_staging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "slot_fixture.h"
#include "store/cipher.h"
#include "store/lifecycle.h"
#include "store/password_change.h"
#include "store/recovery.h"
#include "store/recovery_commands.h"
#include "store_files_fixture.h"
#include "test_passwords.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_files::make_encrypted_db;
using testing_files::put_in_slot;
using testing_files::tx_count;
using testing_support::read_file;
using testing_support::write_file;

class Staging : public testing_files::DataFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 2));
    ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
    old_recovery_ = read_file(recovery_file());
  }
  void TearDown() override {
    end_hand_out_grace();
    DataFolderTest::TearDown();
  }
  fs::path recovery_file() const { return recovery_path_for(db_path()); }
  fs::path staged_file() const { return staged_recovery_path_for(db_path()); }
  bool opens_recovery(const SecretString& key, std::string_view password) {
    auto stored = recovery_read(db_path(), key);
    return stored.ok() && *stored == password;
  }
  std::optional<PendingRecovery> take_pending_slot() {
    return std::exchange(**state_.pending_recovery.lock(), std::nullopt);
  }

  std::string old_recovery_;
};

TEST_F(Staging, StagingTouchesNothingButItsOwnPrivateFile) {
  auto issued = stage_recovery(db_path(), kNew);
  ASSERT_TRUE(issued.ok()) << issued.error().text;
  EXPECT_EQ(read_file(recovery_file()), old_recovery_);
  std::string staged = read_file(staged_file());
  EXPECT_EQ(staged.find(issued->key.view()), std::string::npos) << "the key is sealed";
  EXPECT_EQ(staged.find(kNew), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(staged_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The recovery file's text waits in its temporary file, so that adopting it writes nothing.
  EXPECT_EQ(read_file(dir_ / "finanz.recovery.tmp"), issued->recovery_text);
  ASSERT_EQ(::stat((dir_ / "finanz.recovery.tmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ASSERT_TRUE(adopt_staged_recovery(db_path()).ok());
  EXPECT_EQ(read_file(recovery_file()), issued->recovery_text);
  EXPECT_TRUE(opens_recovery(issued->key, kNew));
  EXPECT_TRUE(fs::exists(staged_file())) << "adopting keeps the staged file until the key is handed out";
}

TEST_F(Staging, AdoptingWritesTheStagedTextWhenItsTemporaryFileIsGone) {
  auto issued = stage_recovery(db_path(), kNew);
  ASSERT_TRUE(issued.ok());
  write_file(dir_ / "finanz.recovery.tmp", "something else");
  ASSERT_TRUE(adopt_staged_recovery(db_path()).ok());
  EXPECT_EQ(read_file(recovery_file()), issued->recovery_text);
  fs::remove(recovery_file());
  ASSERT_TRUE(adopt_staged_recovery(db_path()).ok());
  EXPECT_TRUE(opens_recovery(issued->key, kNew));
}

TEST_F(Staging, AFailedStagingLeavesNeitherFile) {
  fs::create_directory(dir_ / "finanz.recovery.tmp");  // the temporary file cannot be written
  EXPECT_FALSE(stage_recovery(db_path(), kNew).ok());
  EXPECT_FALSE(fs::exists(staged_file()));
  EXPECT_EQ(read_file(recovery_file()), old_recovery_);
}

// What the unlock makes of a staged file, by the password that has just opened the database.
struct SettleCase {
  const char* name;
  bool adopted_before;   // the interrupted command got as far as putting the file in place
  bool unlock_with_new;  // the database took the staged password
  bool handed_out_here;  // this process replied with the key already
  bool expect_key;
};
void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

const SettleCase kSettleCases[] = {
    {"change_took_effect", false, true, false, true},
    {"change_took_effect_and_file_was_adopted", true, true, false, true},
    {"change_never_happened", false, false, false, false},
    {"key_already_handed_out_by_this_process", true, true, true, false},
};

class Settle : public Staging, public testing::WithParamInterface<SettleCase> {};

TEST_P(Settle, HandsOutTheKeyOnlyWhenTheStagedPasswordOpenedTheDatabase) {
  const SettleCase& c = GetParam();
  auto issued = stage_recovery(db_path(), kNew);
  ASSERT_TRUE(issued.ok());
  if (c.adopted_before) {
    ASSERT_TRUE(adopt_staged_recovery(db_path()).ok());
  }
  if (c.handed_out_here) hand_out_staged_recovery(db_path(), issued->recovery_text);

  auto settled = settle_staged_recovery(db_path(), c.unlock_with_new ? kNew : kOld);
  ASSERT_EQ(settled.has_value(), c.expect_key);
  if (c.expect_key) {
    EXPECT_TRUE(settled->key == issued->key.view());
    EXPECT_EQ(read_file(recovery_file()), issued->recovery_text);
    EXPECT_TRUE(fs::exists(staged_file())) << "kept until the key is taken";
  } else {
    EXPECT_FALSE(fs::exists(staged_file()));
    EXPECT_EQ(read_file(recovery_file()), c.adopted_before ? issued->recovery_text : old_recovery_);
  }
}
INSTANTIATE_TEST_SUITE_P(All, Settle, testing::ValuesIn(kSettleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Staging, AStagedFileThatDoesNotReadStaysForLater) {
  write_file(staged_file(), "no line break");
  EXPECT_FALSE(settle_staged_recovery(db_path(), kOld).has_value());
  EXPECT_TRUE(fs::exists(staged_file()));
  EXPECT_EQ(read_file(recovery_file()), old_recovery_);
}

TEST_F(Staging, TheGraceRemovesOnlyTheStagedFileOfTheKeyHandedOut) {
  auto first = stage_recovery(db_path(), kNew);
  ASSERT_TRUE(first.ok());
  hand_out_staged_recovery(db_path(), first->recovery_text);
  auto second = stage_recovery(db_path(), kNew);  // a later command stages anew within the grace
  ASSERT_TRUE(second.ok());
  end_hand_out_grace();
  EXPECT_EQ(read_file(staged_file()).substr(read_file(staged_file()).find('\n') + 1), second->recovery_text);
  hand_out_staged_recovery(db_path(), second->recovery_text);
  end_hand_out_grace();
  EXPECT_FALSE(fs::exists(staged_file()));
}

// A password change whose recovery file cannot be put in place once the database has changed (a
// folder has taken its name): the reply is the error, and the next start's unlock (a DbState of
// its own) puts the staged file in place once the way is clear and hands its key out once.
TEST_F(Staging, AChangeThatFailsAfterTheDatabaseChangedHandsItsKeyOutAtTheNextUnlock) {
  ASSERT_NO_FATAL_FAILURE(put_in_slot(state_, db_path(), kOld));
  fs::remove(recovery_file());
  fs::create_directories(recovery_file() / "in the way");
  ASSERT_FALSE(db_change_password(state_, kOld, kNew).ok());
  EXPECT_EQ(tx_count(db_path(), kNew), 2) << "the database has taken the new password";
  fs::remove_all(recovery_file());

  DbState next_start(db_path());
  ASSERT_TRUE(db_unlock(next_start, kNew).ok());
  auto key = recovery_take_pending(next_start);
  ASSERT_TRUE(key.ok() && key->has_value());
  EXPECT_TRUE(opens_recovery(**key, kNew));
  EXPECT_EQ(tx_count(db_path(), kNew), 2);
  EXPECT_FALSE(recovery_take_pending(next_start)->has_value());
  end_hand_out_grace();
  EXPECT_FALSE(fs::exists(staged_file()));

  DbState third_start(db_path());
  ASSERT_TRUE(db_unlock(third_start, kNew).ok());
  EXPECT_FALSE(recovery_take_pending(third_start)->has_value()) << "a key is handed out once";
}

// A key that was replied, but whose process ended within the grace: the next start hands the
// same key out again, since nobody can tell whether the reply was seen.
TEST_F(Staging, AReplyFollowedByAKillWithinTheGraceIsHandedOutAgain) {
  ASSERT_NO_FATAL_FAILURE(put_in_slot(state_, db_path(), kOld));
  auto replied = db_change_password(state_, kOld, kNew);
  ASSERT_TRUE(replied.ok());
  ASSERT_TRUE(fs::exists(staged_file()));
  // Another process knows nothing of this one's hand-outs: its unlock reads only the files.
  std::string staged = read_file(staged_file());
  end_hand_out_grace();
  write_file(staged_file(), staged);

  DbState next_start(db_path());
  ASSERT_TRUE(db_unlock(next_start, kNew).ok());
  auto again = recovery_take_pending(next_start);
  ASSERT_TRUE(again.ok() && again->has_value());
  EXPECT_TRUE(**again == replied->view());
}

// The front end that goes on to use the database has seen the reply: the key's staged file goes,
// and a later start does not show the key again.
TEST_F(Staging, ACommandOnTheConnectionAfterTheReplyEndsTheGrace) {
  ASSERT_NO_FATAL_FAILURE(put_in_slot(state_, db_path(), kOld));
  ASSERT_TRUE(db_change_password(state_, kOld, kNew).ok());
  ASSERT_TRUE(fs::exists(staged_file()));
  ASSERT_TRUE(get_conn(state_).ok());
  EXPECT_FALSE(fs::exists(staged_file()));

  DbState next_start(db_path());
  ASSERT_TRUE(db_unlock(next_start, kNew).ok());
  EXPECT_FALSE(recovery_take_pending(next_start)->has_value());
}

TEST_F(Staging, AnUnlockInTheSameProcessDoesNotHandTheKeyOutTwice) {
  ASSERT_NO_FATAL_FAILURE(put_in_slot(state_, db_path(), kOld));
  ASSERT_TRUE(db_change_password(state_, kOld, kNew).ok());
  ASSERT_TRUE(db_lock(state_).ok());
  ASSERT_TRUE(db_unlock(state_, kNew).ok());
  EXPECT_FALSE(recovery_take_pending(state_)->has_value());
  EXPECT_FALSE(fs::exists(staged_file()));
}

// A key left pending at unlock and not taken: a later unlock in the same process leaves it as it
// is, without settling its staged file again (which costs a key derivation), and it can still be
// taken. A staged file whose seal no longer opens shows whether the second unlock settled it:
// settling would have taken it for a change that never happened and removed it.
TEST_F(Staging, AnUntakenKeyIsSettledOncePerProcess) {
  auto issued = stage_recovery(db_path(), kOld);
  ASSERT_TRUE(issued.ok());
  ASSERT_TRUE(adopt_staged_recovery(db_path()).ok());
  ASSERT_TRUE(db_unlock(state_, kOld).ok());
  ASSERT_TRUE(db_lock(state_).ok());

  write_file(staged_file(), "sealed:00:00:00\n" + issued->recovery_text);
  ASSERT_TRUE(db_unlock(state_, kOld).ok());
  EXPECT_TRUE(fs::exists(staged_file()));
  auto key = recovery_take_pending(state_);
  ASSERT_TRUE(key.ok() && key->has_value());
  EXPECT_TRUE(**key == issued->key.view());
}

TEST_F(Staging, AnUpgradedKeyStaysOnDiskUntilItIsTaken) {
  write_file(recovery_file(), "older format");
  ASSERT_TRUE(db_unlock(state_, kOld).ok());
  auto upgraded = take_pending_slot();
  ASSERT_TRUE(upgraded.has_value());
  ASSERT_TRUE(fs::exists(staged_file()));

  // The process ends before the front end took the key: the next start hands out the same one.
  DbState next_start(db_path());
  ASSERT_TRUE(db_unlock(next_start, kOld).ok());
  auto key = recovery_take_pending(next_start);
  ASSERT_TRUE(key.ok() && key->has_value());
  EXPECT_TRUE(**key == upgraded->key.view());
  EXPECT_TRUE(opens_recovery(**key, kOld));
  end_hand_out_grace();
  EXPECT_FALSE(fs::exists(staged_file()));
}

}  // namespace
}  // namespace morvane::store

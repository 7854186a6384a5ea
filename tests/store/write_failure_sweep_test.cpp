// Write failures swept through the file seam: the durable writes of a command (the staged key,
// the recovery file, "profiles.json", the copies of a restore) fail after N bytes, for a spread
// of N until the command succeeds. After each failure the files are looked at the way the next
// start would: exactly one password opens the database, nothing is half-written, and the newest
// key the user got (the reply, or the one the next unlock leaves pending) recovers it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/file.h"
#include "base/test_build.h"
#include "slot_fixture.h"
#include "store/backups.h"
#include "store/cipher.h"
#include "store/lifecycle.h"
#include "store/password_change.h"
#include "store/profiles.h"
#include "store/recovery.h"
#include "store/recovery_commands.h"
#include "store/recovery_staging.h"
#include "store_files_fixture.h"
#include "test_passwords.h"

#ifdef MORVANE_TEST_HOOKS
namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_files::make_encrypted_db;
using testing_files::put_in_slot;
using testing_files::tx_count;
using testing_support::read_file;

// Fails the writes of one call after `bytes`, and never those of the checks after it.
template <class Call>
auto with_writes_failing_after(size_t bytes, Call&& call) {
  fail_writes_after_for_testing(bytes);
  auto result = call();
  fail_writes_after_for_testing(std::nullopt);
  return result;
}

// The byte counts to fail at: every `step` up to `limit`, then on until the call succeeds.
std::vector<size_t> sweep_points(size_t step, size_t limit) {
  std::vector<size_t> points = {0, 1};
  for (size_t n = step; n < limit; n += step) points.push_back(n);
  for (size_t n = limit; n < limit + 64 * step; n += step) points.push_back(n);
  return points;
}

class WriteFailureSweep : public testing_files::DataFolderTest {
 protected:
  void TearDown() override {
    end_hand_out_grace();
    DataFolderTest::TearDown();
  }

  // As the next start finds the folder: of `passwords` exactly one unlocks, and `newest`, or the
  // key the unlock leaves pending, opens the recovery file with it. Returns the one that opened.
  std::string check_next_start(const std::vector<const char*>& passwords, std::string_view newest, int tx_rows) {
    DbState next_start(db_path());
    std::vector<const char*> opened;
    for (const char* password : passwords) {
      int64_t rows = tx_count(db_path(), password);
      if (rows < 0) continue;
      opened.push_back(password);
      EXPECT_EQ(rows, tx_rows) << "rows are lost";
    }
    EXPECT_EQ(opened.size(), 1u) << "exactly one password opens the database";
    if (opened.size() != 1) return "";
    EXPECT_TRUE(db_unlock(next_start, opened[0]).ok());
    auto pending = recovery_take_pending(next_start);
    SecretString key(pending.ok() && pending->has_value() ? (*pending)->view() : newest);
    auto stored = recovery_read(db_path(), key);
    EXPECT_TRUE(stored.ok() && *stored == opened[0]) << "the newest key does not recover the database";
    end_hand_out_grace();
    return opened[0];
  }

  void sweep_rekeying(const std::function<Result<SecretString>(DbState&)>& command, bool unlocked);
};

// Sweeps a command that puts the database (2 rows under kOld, its key kOldKey) under kNew. Every
// file is written before the database changes, so a failed write leaves the old password.
void WriteFailureSweep::sweep_rekeying(const std::function<Result<SecretString>(DbState&)>& command, bool unlocked) {
  for (size_t n : sweep_points(41, 600)) {
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    DbState state(db_path());
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 2));
    ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
    if (unlocked) {
      ASSERT_NO_FATAL_FAILURE(put_in_slot(state, db_path(), kOld));
    }

    auto key = with_writes_failing_after(n, [&] { return command(state); });
    if (!key.ok()) {
      EXPECT_EQ(key.error().text, "No space left on device (os error 28)") << n;
    }
    std::string opened = check_next_start({kOld, kNew}, key.ok() ? key->view() : std::string_view(kOldKey), 2);
    if (key.ok()) return;
    EXPECT_EQ(opened, kOld) << "a failed write changed the password, at " << n;
  }
  ADD_FAILURE() << "the command never succeeded";
}

TEST_F(WriteFailureSweep, PasswordChangeKeepsThePasswordAndTheKeyAPair) {
  sweep_rekeying([](DbState& state) { return db_change_password(state, kOld, kNew); }, /*unlocked=*/true);
}

TEST_F(WriteFailureSweep, RecoveryKeepsThePasswordAndTheKeyAPair) {
  sweep_rekeying([](DbState& state) { return db_recover(state, kOldKey, kNew); }, /*unlocked=*/false);
}

TEST_F(WriteFailureSweep, RegenerationKeepsThePasswordAndTheKeyAPair) {
  sweep_rekeying([](DbState& state) { return db_regenerate_recovery(state, kOld); }, /*unlocked=*/false);
}

// The day's backup at unlock: a copy that fails anywhere leaves no backup or a whole one, never a
// part, and the unlock goes through all the same.
TEST_F(WriteFailureSweep, TheDailyBackupIsWholeOrNone) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{4096}, size_t{20'000}, size_t{1} << 20}) {
    fs::remove_all(dir_.path());
    fs::create_directories(dir_.path());
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 2));
    DbState state(db_path());
    auto unlocked = with_writes_failing_after(n, [&] { return db_unlock(state, kOld); });
    EXPECT_TRUE(unlocked.ok()) << n;
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(backups())) copies.push_back(entry.path());
    EXPECT_LE(copies.size(), 1u) << n;
    for (const fs::path& copy : copies) {
      EXPECT_TRUE(copy.filename().string().ends_with("-auto.sqlite")) << copy.filename() << " left after " << n;
      EXPECT_EQ(tx_count(copy, kOld), 2) << n;
    }
    if (n > fs::file_size(db_path())) {
      EXPECT_EQ(copies.size(), 1u) << "the backup is not taken when nothing fails";
    }
  }
}

// A new profile: a failed create leaves nothing of its own behind, and the next create succeeds;
// "profiles.json" always holds the old list or the new one.
TEST_F(WriteFailureSweep, ProfileCreateLeavesAWholeProfileOrNone) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 1));
  ASSERT_TRUE(profiles_list(state_).ok());  // writes the default list
  const std::string listed = read_file(dir_ / "profiles.json");
  const fs::path second = dir_ / "finanz_p2.sqlite";
  for (size_t n : sweep_points(37, 900)) {
    auto key = with_writes_failing_after(n, [&] { return profiles_create(state_, "Zwei", "zwei2222", "#123456"); });
    if (key.ok()) {
      EXPECT_EQ(load_profiles(dir_.path()).profiles.size(), 2u);
      auto stored = recovery_read(second, *key);
      EXPECT_TRUE(stored.ok() && *stored == "zwei2222");
      EXPECT_EQ(tx_count(second, "zwei2222"), 0);
      return;
    }
    EXPECT_EQ(read_file(dir_ / "profiles.json"), listed) << n;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("finanz_p2"))
          << entry.path().filename() << " left after " << n;
    }
  }
  ADD_FAILURE() << "the create never succeeded";
}

TEST_F(WriteFailureSweep, ProfileUpdateLeavesTheOldListOrTheNew) {
  ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 0));
  ASSERT_TRUE(profiles_list(state_).ok());
  const std::string before = read_file(dir_ / "profiles.json");
  for (size_t n = 0;; n += 3) {
    auto updated = with_writes_failing_after(n, [&] { return profiles_update(state_, 1, "Neu", {}, {}); });
    std::string now = read_file(dir_ / "profiles.json");
    if (updated.ok()) {
      EXPECT_EQ(load_profiles(dir_.path()).profiles.at(0).name, "Neu");
      return;
    }
    ASSERT_EQ(now, before) << n;
  }
}

// A restore of a backup under another password: the copies (the pre-restore copy and the one
// that replaces the database) fail anywhere, and the database is the old one, or the backup once
// the restore replied ok.
TEST_F(WriteFailureSweep, RestoreLeavesTheOldDatabaseOrTheBackup) {
  const std::string backup = "Morvane-backup-2025-01-01_080000-manual.sqlite";
  auto make_files = [&] {
    fs::remove_all(dir_.path());
    fs::create_directories(backups());
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(db_path(), kOld, 1));
    ASSERT_TRUE(recovery_write(db_path(), kOldKey, kOld).ok());
    ASSERT_NO_FATAL_FAILURE(make_encrypted_db(backups() / backup, kNew, 3));
  };
  ASSERT_NO_FATAL_FAILURE(make_files());
  // Written in turn: the pre-restore copy, the staged key and the recovery file's temporary file
  // (a few hundred bytes), the copy of the backup. Coarse through the copies, fine where one file
  // ends and the next begins.
  const size_t copy = fs::file_size(db_path());
  const size_t staged_end = copy + 520;
  const size_t backup_end = staged_end + fs::file_size(backups() / backup);
  std::vector<size_t> points = {0, 1, copy / 2, copy - 1, copy};
  for (size_t n = copy + 83; n < staged_end; n += 83) points.push_back(n);
  points.push_back(staged_end + (backup_end - staged_end) / 2);
  for (size_t n = backup_end - 400; n < backup_end + 16 * 83; n += 83) points.push_back(n);

  for (size_t n : points) {
    ASSERT_NO_FATAL_FAILURE(make_files());
    DbState state(db_path());
    auto key = with_writes_failing_after(n, [&] { return backup_restore(state, backup, kNew); });
    bool restored = tx_count(db_path(), kNew) >= 0;
    std::string opened =
        check_next_start({kOld, kNew}, key.ok() ? key->view() : std::string_view(kOldKey), restored ? 3 : 1);
    EXPECT_FALSE(fs::exists(dir_ / "finanz.sqlite.tmp")) << n;
    if (key.ok()) {
      EXPECT_EQ(opened, kNew);
      return;
    }
    EXPECT_EQ(opened, kOld) << "a failed write replaced the database, at " << n;
  }
  ADD_FAILURE() << "the restore never succeeded";
}

}  // namespace
}  // namespace morvane::store
#endif

// Every file the store writes is the user's alone: the database, its journal and recovery file,
// the backups (in a folder of mode 0700), the log and "profiles.json" are created 0600.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/backups.h"
#include "store/lifecycle.h"
#include "store/log.h"
#include "store/profiles.h"
#include "store/recovery.h"
#include "store/recovery_staging.h"
#include "store_files_fixture.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

class PrivateFiles : public testing_files::DataFolderTest {
 protected:
  void SetUp() override { old_mask_ = ::umask(022); }
  void TearDown() override {
    ::umask(old_mask_);
    end_hand_out_grace();
    DataFolderTest::TearDown();
  }
  mode_t old_mask_ = 0;
};

TEST_F(PrivateFiles, AreCreatedForTheUserAlone) {
  ASSERT_TRUE(db_setup(state_, "secret1").ok());
  ASSERT_TRUE(db_lock(state_).ok());
  ASSERT_TRUE(db_unlock(state_, "secret1").ok());  // the day's automatic backup
  auto manual = backup_create(state_, std::nullopt);
  ASSERT_TRUE(manual.ok());
  ASSERT_TRUE(profiles_list(state_).ok());
  log_write(db_path(), "INFO", "test", "a line");

  for (const fs::path& file :
       {db_path(), recovery_path_for(db_path()), dir_ / "profiles.json", dir_ / "morvane.log", backups() / *manual}) {
    EXPECT_EQ(mode_of(file), 0600u) << file.filename();
  }
  for (const auto& entry : fs::directory_iterator(backups())) {
    EXPECT_EQ(mode_of(entry.path()), 0600u) << entry.path().filename();
  }
  EXPECT_EQ(mode_of(backups()), 0700u);
}

}  // namespace
}  // namespace morvane::store

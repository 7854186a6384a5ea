/*
 * Runs daily_backup on a small database file in a DataFolderTest folder, with the clock pinned at
 * 2025-03-10 12:00:00 local time. The checks go by the file names in the backups folder. Copies
 * are named Morvane-backup-date_time-label.sqlite. A file from today labelled like autosave
 * suppresses the day's copy, but a manual one does not. Only copies labelled exactly auto are
 * pruned, to the newest five. A failed copy logs one line and prunes nothing.
 */
#include "store/daily_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "store_files_fixture.h"

namespace morvane::store {
namespace {

using testing_files::DataFolderTest;
using testing_files::local_time;
using testing_files::set_mtime;
using testing_support::write_file;
namespace fs = std::filesystem;

class DailyBackup : public DataFolderTest {
 protected:
  void SetUp() override {
    write_file(db_path(), "db");
    fs::create_directories(backups());
    // With the clock pinned, kToday is the exact name of the copy that daily_backup creates.
    MORVANE_FIX_CLOCK(local_time(2025, 3, 10, 12, 0, 0));
  }
  void put(const std::string& name, int64_t mtime) {
    write_file(backups() / name, "old");
    // Each file gets the given mtime; the pruning checks depend on these times, including one
    // before 1970.
    set_mtime(backups() / name, mtime);
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // directory_iterator gives no defined order, so the names are sorted before they are compared
    // with a fixed list.
    for (const auto& e : fs::directory_iterator(backups())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static constexpr const char* kToday = "Morvane-backup-2025-03-10_120000-auto.sqlite";
};

TEST_F(DailyBackup, AnyBackupOfTodayNamingAutoSuppressesIt) {
  put("Morvane-backup-2025-03-10_080000-autosave.sqlite", 100);
  daily_backup(db_path());
  EXPECT_EQ(names(), std::vector<std::string>{"Morvane-backup-2025-03-10_080000-autosave.sqlite"});
}

TEST_F(DailyBackup, AManualBackupOfTodayDoesNotSuppressIt) {
  put("Morvane-backup-2025-03-10_080000-manual.sqlite", 100);
  put("Morvane-backup-2025-03-09_080000-auto.sqlite", 100);
  daily_backup(db_path());
  // The three files are the manual copy, yesterday's auto copy and today's new one.
  EXPECT_EQ(names().size(), 3u);
  EXPECT_TRUE(fs::exists(backups() / kToday));
}

TEST_F(DailyBackup, PrunesOnlyAutoCopiesToTheNewestFive) {
  int64_t base = 1'700'000'000;
  // Six auto copies from 2025-02-01 to 02-06 get mtimes base+1 to base+6. With today's copy that
  // makes seven, so the two oldest must go.
  for (int i = 1; i <= 6; ++i) put("Morvane-backup-2025-02-0" + std::to_string(i) + "_080000-auto.sqlite", base + i);
  put("Morvane-backup-2025-01-01_080000-autosave.sqlite", 1);  // not labelled exactly "auto"
  put("Morvane-backup-2025-01-01_080000-manual.sqlite", 1);
  put("Morvane-backup-1969-12-31_080000-auto.sqlite", -100);  // a time before 1970 keeps it out
  daily_backup(db_path());
  // The five newest auto copies remain: 02-03 to 02-06 plus kToday. The autosave, manual and 1969
  // files are untouched.
  EXPECT_EQ(names(), (std::vector<std::string>{
                         "Morvane-backup-1969-12-31_080000-auto.sqlite",
                         "Morvane-backup-2025-01-01_080000-autosave.sqlite",
                         "Morvane-backup-2025-01-01_080000-manual.sqlite",
                         "Morvane-backup-2025-02-03_080000-auto.sqlite",
                         "Morvane-backup-2025-02-04_080000-auto.sqlite",
                         "Morvane-backup-2025-02-05_080000-auto.sqlite",
                         "Morvane-backup-2025-02-06_080000-auto.sqlite",
                         kToday,
                     }));
}

// The unlock goes on without the copy; the one line says why there is none today.
TEST_F(DailyBackup, AFailedCopyLeavesNothingWritesOneErrorLineAndPrunesNothing) {
  for (int i = 1; i <= 6; ++i) put("Morvane-backup-2025-02-0" + std::to_string(i) + "_080000-auto.sqlite", i);
  // Without the database the copy fails. A successful copy would have pruned the six old auto
  // copies down to four.
  fs::remove(db_path());
  daily_backup(db_path());
  EXPECT_EQ(names().size(), 6u);
  const std::string log = log_text();
  // The whole log holds exactly one newline, so the failure line is the only line.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("[ERROR] [db_unlock] Auto-backup failed: No such file or directory (os error 2)\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace morvane::store

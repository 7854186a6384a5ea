/*
 * Tests the store's backup commands. backups_dir picks and creates the folder for a database file,
 * backup_file_name builds the dated name, and backup_list, backup_create, backup_delete,
 * backup_cleanup, backup_dir_path and backup_open_folder each act on the state's current db_path.
 * The BackupCommands fixture, built on DataFolderTest, provides a data folder with a state_ and a
 * helper that places files with chosen modification times. Every command reads db_path under its
 * lock and fails with kPoisonedLockText when that lock is poisoned. Only names starting with
 * Morvane-backup- and ending in a lower-case .sqlite count as backups; other files are left alone.
 */
#include "store/backups.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "json/value_writer.h"
#include "store/backups_internal.h"
#include "store/cipher.h"
#include "store_files_fixture.h"

namespace morvane::store {
namespace {

using testing_files::DataFolderTest;
using testing_files::local_time;
using testing_files::set_mtime;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

struct DirCase {
  const char* name;
  const char* db_file;
  const char* folder;  // relative to the data folder
};
// finanz.sqlite keeps its backups in backups itself, while any other file gets a subfolder named
// after its stem, with only the last extension dropped.
const DirCase kDirCases[] = {
    {"first_profile_uses_the_root", "finanz.sqlite", "backups"},
    {"other_profile_uses_its_stem", "finanz_p2.sqlite", "backups/finanz_p2"},
    {"only_the_last_extension_is_dropped", "finanz.old.sqlite", "backups/finanz.old"},
    {"no_extension_keeps_the_name", "finanz_p3", "backups/finanz_p3"},
};
// Failure messages show only the case name.
void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }
class BackupsDir : public testing::TestWithParam<DirCase> {};
TEST_P(BackupsDir, FollowsTheStemAndCreatesTheFolder) {
  testing_support::TempDir dir;
  fs::path folder = backups_dir(dir / GetParam().db_file);
  EXPECT_EQ(folder, dir / GetParam().folder);
  EXPECT_TRUE(fs::is_directory(folder));
}
INSTANTIATE_TEST_SUITE_P(All, BackupsDir, testing::ValuesIn(kDirCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackupFileName, UsesLocalTimeAndLabel) {
  // The name is Morvane-backup-, the date, an underscore, hhmmss, a hyphen and the label; an empty
  // label leaves the trailing hyphen in place.
  EXPECT_EQ(backup_file_name(local_time(2025, 3, 1, 9, 15, 2), "auto"), "Morvane-backup-2025-03-01_091502-auto.sqlite");
  EXPECT_EQ(backup_file_name(local_time(2025, 3, 1, 9, 15, 2), ""), "Morvane-backup-2025-03-01_091502-.sqlite");
}

TEST(SerializeBackupEntries, WritesKeysInByteOrder) {
  EXPECT_EQ(json::json_text(std::vector<BackupEntry>{}), "[]");
  // Keys come out as filename, modified, size, and a quote inside a name is escaped.
  EXPECT_EQ(json::json_text(std::vector<BackupEntry>{{"a\"b.sqlite", 17, 4096}, {"c", 0, 0}}),
            R"([{"filename":"a\"b.sqlite","modified":17,"size":4096},{"filename":"c","modified":0,"size":0}])");
}

class BackupCommands : public DataFolderTest {
 protected:
  // A file in the backups folder with the given content and last write time.
  void put(const std::string& name, int64_t mtime, const std::string& content = "x") {
    fs::create_directories(backups());
    write_file(backups() / name, content);
    set_mtime(backups() / name, mtime);
  }
  std::vector<std::string> listed_names() {
    // Returns the names in list order, failing the test if the list itself fails.
    auto list = backup_list(state_);
    EXPECT_TRUE(list.ok());
    std::vector<std::string> names;
    for (const auto& e : *list) names.push_back(e.filename);
    return names;
  }
};

TEST_F(BackupCommands, ListCreatesTheFolderAndIsEmptyWithoutBackups) {
  auto list = backup_list(state_);
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
  EXPECT_TRUE(fs::is_directory(backups()));
}

// The list is sorted newest first: b at 300, c at 200, a at 100. The capital .SQLITE file and
// notes.sqlite are skipped, and the negative time is reported as 0 and sorts last.
TEST_F(BackupCommands, ListShowsOnlyBackupNamesNewestFirstStable) {
  put("Morvane-backup-a-manual.sqlite", 100, "12345");
  put("Morvane-backup-b-auto.sqlite", 300);
  put("Morvane-backup-c-auto.sqlite", 200);
  put("Morvane-backup-d-auto.SQLITE", 900);  // capital extension: not a backup
  put("notes.sqlite", 900);
  put("Morvane-backup-old.sqlite", -50);  // before 1970: listed with 0
  auto list = backup_list(state_);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0].filename, "Morvane-backup-b-auto.sqlite");
  EXPECT_EQ((*list)[1].filename, "Morvane-backup-c-auto.sqlite");
  EXPECT_EQ((*list)[2].filename, "Morvane-backup-a-manual.sqlite");
  EXPECT_EQ((*list)[2].size, 5u);
  EXPECT_EQ((*list)[2].modified, 100u);
  EXPECT_EQ((*list)[3].filename, "Morvane-backup-old.sqlite");
  EXPECT_EQ((*list)[3].modified, 0u);
}

TEST_F(BackupCommands, CreateWithoutDatabaseFailsAndWritesNothing) {
  // With no database file, create fails with no_db and leaves the data folder empty, without even
  // making the backups folder.
  auto made = backup_create(state_, std::nullopt);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().text, "no_db");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(BackupCommands, CreateCopiesTheFileUnderItsLabel) {
  write_file(db_path(), "database bytes");
  // MORVANE_FIX_CLOCK pins the time so the name can be predicted; with no label the name ends in
  // manual.
  MORVANE_FIX_CLOCK(local_time(2025, 3, 1, 9, 15, 2));
  auto manual = backup_create(state_, std::nullopt);
  ASSERT_TRUE(manual.ok()) << manual.error().text;
  EXPECT_EQ(*manual, "Morvane-backup-2025-03-01_091502-manual.sqlite");
  EXPECT_EQ(read_file(backups() / *manual), "database bytes");
  EXPECT_NE(log_text().find("[INFO] [backup] Backup created: Morvane-backup-2025-03-01_091502-manual.sqlite\n"),
            std::string::npos);

  // An empty label stays empty and is not replaced by manual.
  auto empty = backup_create(state_, std::string());
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "Morvane-backup-2025-03-01_091502-.sqlite");

  // The same second and label share one name: the second copy replaces the first.
  write_file(db_path(), "newer bytes");
  auto again = backup_create(state_, std::string("manual"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *manual);
  EXPECT_EQ(read_file(backups() / *manual), "newer bytes");
}

// A process killed in the middle of a write leaves the database with its journal beside it; a
// copy of the file alone would hold half of the write. The copy is taken once the journal is
// played back, and holds the state before the write, all of it.
TEST_F(BackupCommands, ACopyOfADatabaseKilledMidWriteIsWhole) {
  constexpr const char* kPw = "secret1";
  constexpr int kRows = 400;
  // Builds an encrypted database with kRows rows whose desc values match the lower-case pattern
  // desc*.
  ASSERT_NO_FATAL_FAILURE(testing_files::make_encrypted_db(db_path(), kPw, kRows));
  // The child opens and keys the database, starts an uppercasing update it never commits and then
  // kills itself, leaving the journal on disk.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A tiny page cache makes the engine write changed pages into the file before the commit.
    auto conn = Connection::open(db_path());
    // Exit code 1 marks a child that could not open or key the database; the parent then fails at
    // the WIFSIGNALED check.
    if (!conn.ok() || !key_connection(*conn, kPw).ok()) ::_exit(1);
    (void)conn->execute_batch("PRAGMA cache_size = 2; BEGIN; UPDATE tx SET desc = upper(desc);");
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(dir_ / "finanz.sqlite-journal")) << "the child left no journal to play back";

  auto name = backup_create(state_, std::nullopt);
  ASSERT_TRUE(name.ok()) << name.error().text;
  auto copy = Connection::open(backups() / *name, OpenMode::kReadOnly);
  ASSERT_TRUE(copy.ok());
  ASSERT_TRUE(key_connection(*copy, kPw).ok());
  // GLOB is case-sensitive, so every row still matching desc* shows that none of the upper()
  // update reached the copy.
  auto untouched =
      copy->query_row<int64_t>("SELECT count(*) FROM tx WHERE desc GLOB 'desc*'", {}, [](Row& r) { return r.i64(0); });
  ASSERT_TRUE(untouched.ok()) << untouched.error().text;
  EXPECT_EQ(*untouched, kRows);
}

TEST_F(BackupCommands, CreateRefusesLabelsWithSeparators) {
  write_file(db_path(), "db");
  // Slash, backslash, a parent reference and an embedded NUL byte, built with an explicit length
  // of 3, are all refused before any file is written.
  for (std::string label :
       {std::string("../escape"), std::string("a/b"), std::string("a\\b"), std::string("a\0b", 3)}) {
    auto made = backup_create(state_, label);
    ASSERT_FALSE(made.ok()) << label;
    EXPECT_EQ(made.error().text, "backup_invalid_label");
  }
  EXPECT_TRUE(fs::is_empty(backups()));
  EXPECT_FALSE(fs::exists(dir_ / "escape.sqlite"));
}

struct BadName {
  const char* name;
  const char* filename;
};
// Names that would point outside the backups folder or at the folder itself, plus a colon and the
// empty name.
const BadName kBadNames[] = {{"dot_dot", ".."},     {"dot", "."},     {"slash", "a/b"},
                             {"backslash", "a\\b"}, {"colon", "c:x"}, {"empty", ""}};
void PrintTo(const BadName& c, std::ostream* os) { *os << c.name; }
class BackupDeleteRefuses : public BackupCommands, public testing::WithParamInterface<BadName> {};
TEST_P(BackupDeleteRefuses, NamesThatLeaveTheFolder) {
  // A file and a nested a/b are placed in the folder so that a delete reaching past its checks
  // would be seen.
  put("keep.sqlite", 10);
  fs::create_directories(backups() / "a");
  write_file(backups() / "a" / "b", "inside");
  auto deleted = backup_delete(state_, GetParam().filename);
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error().text, "backup_invalid_name");
  EXPECT_TRUE(fs::exists(backups() / "keep.sqlite"));
  EXPECT_TRUE(fs::exists(backups() / "a" / "b"));
  EXPECT_TRUE(fs::exists(backups()));
}
INSTANTIATE_TEST_SUITE_P(All, BackupDeleteRefuses, testing::ValuesIn(kBadNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupCommands, DeleteRemovesRegularFilesOnly) {
  put("Morvane-backup-x-manual.sqlite", 10);
  EXPECT_TRUE(backup_delete(state_, "Morvane-backup-x-manual.sqlite").ok());
  EXPECT_FALSE(fs::exists(backups() / "Morvane-backup-x-manual.sqlite"));
  // Deleting a name that does not exist still succeeds.
  EXPECT_TRUE(backup_delete(state_, "Morvane-backup-missing.sqlite").ok());

  // A directory with a backup's name is refused with backup_not_a_file and left in place.
  fs::create_directories(backups() / "Morvane-backup-dir.sqlite");
  auto dir = backup_delete(state_, "Morvane-backup-dir.sqlite");
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error().text, "backup_not_a_file");
  EXPECT_TRUE(fs::is_directory(backups() / "Morvane-backup-dir.sqlite"));
}

// Five backups with times 100 to 500. Keeping 5 deletes none, keeping 3 deletes the two oldest,
// and keeping 0 deletes the rest, while other.sqlite is never touched.
TEST_F(BackupCommands, CleanupKeepsTheNewestBackups) {
  for (int i = 1; i <= 5; ++i) put("Morvane-backup-" + std::to_string(i) + "-manual.sqlite", i * 100);
  put("other.sqlite", 1);
  auto none = backup_cleanup(state_, 5);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, 0u);
  auto two = backup_cleanup(state_, 3);
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(*two, 2u);
  EXPECT_EQ(listed_names(),
            (std::vector<std::string>{"Morvane-backup-5-manual.sqlite", "Morvane-backup-4-manual.sqlite",
                                      "Morvane-backup-3-manual.sqlite"}));
  auto all = backup_cleanup(state_, 0);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(*all, 3u);
  EXPECT_TRUE(listed_names().empty());
  EXPECT_TRUE(fs::exists(backups() / "other.sqlite"));
}

TEST_F(BackupCommands, CleanupCountsOnlyTheFilesItDeleted) {
  put("Morvane-backup-1-manual.sqlite", 100);
  put("Morvane-backup-2-manual.sqlite", 200);
  // A folder with a backup's name is listed like one, but a deletion never removes a folder.
  fs::create_directories(backups() / "Morvane-backup-0-dir.sqlite");
  set_mtime(backups() / "Morvane-backup-0-dir.sqlite", 50);
  auto deleted = backup_cleanup(state_, 0);
  ASSERT_TRUE(deleted.ok());
  // Only the two files are counted; the folder stays and is still listed.
  EXPECT_EQ(*deleted, 2u);
  EXPECT_EQ(listed_names(), std::vector<std::string>{"Morvane-backup-0-dir.sqlite"});
}

// Switching db_path to finanz_p2.sqlite moves every command to backups/finanz_p2, so the first
// profile's backup is neither listed nor cleaned up.
TEST_F(BackupCommands, OtherProfileWorksInItsOwnSubfolder) {
  put("Morvane-backup-first-manual.sqlite", 10);
  **state_.db_path.lock() = dir_ / "finanz_p2.sqlite";
  write_file(dir_ / "finanz_p2.sqlite", "p2");
  EXPECT_TRUE(listed_names().empty());
  auto made = backup_create(state_, std::nullopt);
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(fs::exists(backups() / "finanz_p2" / *made));
  EXPECT_EQ(listed_names(), std::vector<std::string>{*made});
  EXPECT_EQ(*backup_dir_path(state_), (backups() / "finanz_p2").string());
  EXPECT_EQ(*backup_cleanup(state_, 0), 1u);
  EXPECT_TRUE(fs::exists(backups() / "Morvane-backup-first-manual.sqlite"));
}

TEST_F(BackupCommands, EveryCommandFailsOnAPoisonedPathLock) {
  // After poison, every later attempt to lock db_path fails.
  state_.db_path.poison();
  const std::string poisoned = kPoisonedLockText;
  EXPECT_EQ(backup_list(state_).error().text, poisoned);
  EXPECT_EQ(backup_create(state_, std::nullopt).error().text, poisoned);
  EXPECT_EQ(backup_delete(state_, "x").error().text, poisoned);
  EXPECT_EQ(backup_cleanup(state_, 0).error().text, poisoned);
  EXPECT_EQ(backup_restore(state_, "x.sqlite", "pw").error().text, poisoned);
  EXPECT_EQ(backup_dir_path(state_).error().text, poisoned);
  EXPECT_EQ(backup_open_folder(state_).error().text, poisoned);
}

// Puts a fake "xdg-open" first on PATH for the test's lifetime.
class OpenFolder : public BackupCommands {
 protected:
  // Saves PATH, which each test replaces or prepends to, so TearDown can restore it.
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    fs::create_directories(bin_);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    BackupCommands::TearDown();
  }
  fs::path bin_ = dir_ / "bin";
  std::string saved_path_;
};

TEST_F(OpenFolder, StartsTheOpenerWithTheFolderAsOneArgument) {
  fs::path out = dir_ / "opened";
  // The fake opener writes its argument count and first argument to a temporary file and then
  // renames it, so the file appears only when complete.
  write_file(bin_ / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + out.string() + ".tmp'\nmv '" +
                                    out.string() + ".tmp' '" + out.string() + "'\n");
  fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
  setenv("PATH", (bin_.string() + ":" + saved_path_).c_str(), 1);
  ASSERT_TRUE(backup_open_folder(state_).ok());
  // The opener runs on its own; wait (bounded) for it to leave its mark.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Exactly one argument, equal to the backups folder path.
  EXPECT_EQ(read_file(out), "1|" + backups().string());
}

TEST_F(OpenFolder, ReportsAnOpenerThatCannotStart) {
  // PATH holds only the empty bin folder, so xdg-open cannot be found and the error carries the
  // system's text for a missing file.
  setenv("PATH", bin_.string().c_str(), 1);
  auto opened = backup_open_folder(state_);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().text, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace morvane::store

/*
 * Tests for the update install command. The command refuses unless the downloaded package belongs
 * to the current pending update. Otherwise it closes the database, copies each profile database
 * into the backups folder, prunes older pre-update copies, runs the installer and restarts.
 * InstallTest fixes the clock so copy names can be predicted, and it opens a connection so each
 * test can see whether the install closed it. `downloaded` stores a matching pending update and
 * package, which every successful run needs. The standalone tests cover the profile-name filter, a
 * data folder that cannot be listed, and replacing an executable file in place.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include "app_update/pre_update_backup.h"
#include "app_update/update_commands.h"
#include "base/hex.h"
#include "maker_fixture.h"
#include "store/clock.h"
#include "support/fixed_clock.h"

namespace morvane::app_update {
namespace {

namespace fs = std::filesystem;
using testing_maker::MakerTest;

// Hashes the bytes with libsodium's SHA-256 and writes each digest byte as two lowercase hex
// digits, giving 64 characters. The result is the form in which the test installer names the
// package in install.log.
std::string sha256_hex(const std::string& bytes) {
  uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::string out;
  // `b >> 4` selects the high nibble and `b & 0xF` the low one, so the byte 0xA3 becomes 'a'
  // followed by '3'.
  for (uint8_t b : digest) out += std::string{kLowerHexDigits[b >> 4], kLowerHexDigits[b & 0xF]};
  return out;
}

// Fixture around the install command. SetUp and TearDown must pair up, because the clock fixed in
// SetUp stays fixed until TearDown releases it.
class InstallTest : public MakerTest {
 protected:
  void SetUp() override {
    // One fixed local time stamp for the copies; an open connection to see it closed.
    MORVANE_FIX_CLOCK(store::TimePoint(std::chrono::seconds(1767323045)));
    // The stamp is formatted from the same fixed clock the command reads, so copy_name() matches
    // the file name the install writes.
    stamp_ = store::format_local(store::clock_now(), "%Y-%m-%d_%H%M%S");
    // Places an open connection on finanz.sqlite in the database slot, so connection_open() is
    // true before each install and a closed slot afterwards proves the command closed it.
    auto conn = store::Connection::open(dir_ / "finanz.sqlite");
    ASSERT_TRUE(conn.ok());
    **db().conn.lock() = std::move(*conn);
  }
  void TearDown() override { testing_support::release_clock(); }

  // Records version 1.1.0 as pending and stores a VerifiedPackage that names that same record,
  // which is what lets the install accept the bytes.
  void downloaded(const std::string& bytes) {
    PendingUpdate update{"1.1.0", std::nullopt, "https://morvane.app/p", "sig"};
    **state_.pending_update.lock() = update;
    **state_.package_bytes.lock() =
        VerifiedPackage{update, std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end())};
  }
  // Reads the shared connection slot under its lock; it holds a value only while a connection is
  // open.
  bool connection_open() { return (*db().conn.lock())->has_value(); }
  std::string copy_name() const { return "Morvane-backup-" + stamp_ + "-preupdate.sqlite"; }
  // Creates the parent folders first, so seeded files can sit in nested paths such as
  // backups/<profile>/.
  void write(const fs::path& path, const std::string& text = "db") {
    fs::create_directories(path.parent_path());
    testing_support::write_file(path, text);
  }

  std::string stamp_;
};

// With no pending record the command fails with update_none. With a pending record but no package
// it fails with update_not_downloaded. In both cases the database stays open and the installer
// never runs.
TEST_F(InstallTest, NothingToInstallLeavesTheDatabaseOpen) {
  EXPECT_EQ(update_install_with(app_, db(), state_, settings_).error().text, "update_none");
  **state_.pending_update.lock() = PendingUpdate{"1.1.0", std::nullopt, "https://morvane.app/p", "sig"};
  EXPECT_EQ(update_install_with(app_, db(), state_, settings_).error().text, "update_not_downloaded");
  EXPECT_TRUE(connection_open());
  EXPECT_FALSE(fs::exists(dir_ / "install.log"));
}

// The stored package still names the 1.1.0 record, while the pending record is now 1.2.0. The
// mismatch counts as "not downloaded", even though package bytes exist.
TEST_F(InstallTest, APackageOfAnEarlierRecordIsNeverInstalled) {
  downloaded("old package");
  // A later check found another update while the download ran: the package is not for it.
  **state_.pending_update.lock() = PendingUpdate{"1.2.0", std::nullopt, "https://morvane.app/p2", "sig2"};
  EXPECT_EQ(update_install_with(app_, db(), state_, settings_).error().text, "update_not_downloaded");
  EXPECT_TRUE(connection_open());
}

// Only finanz.sqlite and finanz_p<digits>.sqlite count as profiles. The main copy lands directly
// in backups, and each numbered profile gets a subfolder named after its stem. Lookalike names and
// a directory are skipped, so the log reports 3 profiles.
TEST_F(InstallTest, CopiesEveryProfileDatabaseThenInstallsAndRestarts) {
  write(dir_ / "finanz.sqlite", "first");
  write(dir_ / "finanz_p2.sqlite", "second");
  write(dir_ / "finanz_p10.sqlite", "tenth");
  for (const char* other : {"finanz_p.sqlite", "finanz_px.sqlite", "Finanz.sqlite", "finanz.sqlite.tmp"})
    write(dir_ / other);
  // A directory that carries a valid profile name is not a database file and gets no copy.
  fs::create_directories(dir_ / "finanz_p3.sqlite");
  downloaded("package bytes");

  auto installed = update_install_with(app_, db(), state_, settings_);
  ASSERT_TRUE(installed.ok()) << installed.error().text;
  EXPECT_FALSE(connection_open());
  EXPECT_EQ(testing_support::read_file(dir_ / "backups" / copy_name()), "first");
  EXPECT_EQ(testing_support::read_file(dir_ / "backups" / "finanz_p2" / copy_name()), "second");
  EXPECT_EQ(testing_support::read_file(dir_ / "backups" / "finanz_p10" / copy_name()), "tenth");
  for (const char* never : {"finanz_p", "finanz_px", "Finanz", "finanz_p3", "finanz.sqlite"})
    EXPECT_FALSE(fs::exists(dir_ / "backups" / never)) << never;
  // The test installer first logs the package hash with the version and then the restart, so this
  // string also checks that the install happens before the restart.
  EXPECT_EQ(install_log(), "install " + sha256_hex("package bytes") + " 1.1.0\nrestart\n");
  EXPECT_NE(
      log_text().find("[INFO] [update] Sicherung vor Update 1.1.0 angelegt (3 Profil(e)), Installation startet\n"),
      std::string::npos)
      << log_text();
  EXPECT_TRUE(**state_.package_bytes.lock());  // kept, so a failed install can be repeated
}

// Three older pre-update copies exist beside a manual, an auto and a prerestore copy. After the
// run, only the new copy and the latest of the seeded pre-update copies remain. Copies of other
// kinds are never pruned.
TEST_F(InstallTest, KeepsTheTwoNewestPreUpdateCopies) {
  write(dir_ / "finanz.sqlite");
  fs::path backups = dir_ / "backups";
  for (const char* name :
       {"Morvane-backup-2020-01-01_000000-preupdate.sqlite", "Morvane-backup-2021-01-01_000000-preupdate.sqlite",
        "Morvane-backup-2022-01-01_000000-preupdate.sqlite", "Morvane-backup-2019-01-01_000000-manual.sqlite",
        "Morvane-backup-2019-01-01_000000-auto.sqlite", "Morvane-backup-2019-01-01_000000-prerestore.sqlite"})
    write(backups / name);
  downloaded("p");
  ASSERT_TRUE(update_install_with(app_, db(), state_, settings_).ok());
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(backups))
    if (entry.is_regular_file()) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{copy_name(), "Morvane-backup-2022-01-01_000000-preupdate.sqlite",
                                         "Morvane-backup-2019-01-01_000000-manual.sqlite",
                                         "Morvane-backup-2019-01-01_000000-auto.sqlite",
                                         "Morvane-backup-2019-01-01_000000-prerestore.sqlite"}));
}

// When the data folder holds no database, nothing is copied, yet the install still runs and the
// log reports 0 profiles.
TEST_F(InstallTest, AFolderWithoutDatabasesStillInstalls) {
  fs::remove(dir_ / "finanz.sqlite");
  downloaded("p");
  ASSERT_TRUE(update_install_with(app_, db(), state_, settings_).ok());
  EXPECT_NE(log_text().find("angelegt (0 Profil(e))"), std::string::npos);
  EXPECT_EQ(install_log().substr(0, 8), "install ");
}

// A plain file blocks the folder that finanz_p2's copy needs, so that copy fails. The main copy
// already exists, the run stops before finanz_p3, and the installer never starts. The database
// stays closed, because it was closed before the copying began.
TEST_F(InstallTest, AFailedCopyStopsTheRunAndTheDatabaseStaysLocked) {
  write(dir_ / "finanz.sqlite", "first");
  write(dir_ / "finanz_p2.sqlite", "second");
  write(dir_ / "finanz_p3.sqlite", "third");
  write(dir_ / "backups" / "finanz_p2", "a file where the second profile's folder belongs");
  downloaded("p");
  std::string failed = update_install_with(app_, db(), state_, settings_).error().text;
  // `rfind(prefix, 0) == 0` is a starts-with test.
  EXPECT_EQ(failed.rfind("update_backup_failed:", 0), 0u) << failed;
  EXPECT_TRUE(fs::exists(dir_ / "backups" / copy_name()));
  EXPECT_FALSE(fs::exists(dir_ / "backups" / "finanz_p3" / copy_name()));
  EXPECT_FALSE(connection_open());
  EXPECT_FALSE(fs::exists(dir_ / "install.log"));
  // `substr(21)` drops the 21-character "update_backup_failed:" prefix, leaving the detail that
  // the log line must contain.
  EXPECT_NE(log_text().find("Sicherung vor Update fehlgeschlagen: " + failed.substr(21)), std::string::npos);
}

// The NSIS installer fails on Linux. Its message is returned behind "update_install_failed:" and
// logged, and the database remains closed after the failure.
TEST_F(InstallTest, AnInstallerFailureIsReported) {
  write(dir_ / "finanz.sqlite");
  downloaded("p");
  settings_.installer = installer_for("nsis");
  EXPECT_EQ(update_install_with(app_, db(), state_, settings_).error().text,
            "update_install_failed:an NSIS installer cannot run on Linux");
  EXPECT_NE(log_text().find("Installation fehlgeschlagen: an NSIS installer cannot run on Linux\n"), std::string::npos);
  EXPECT_FALSE(connection_open());
}

// A valid name is lowercase "finanz", optionally followed by "_p" and at least one ASCII digit,
// then ".sqlite" in lowercase. Leading zeros pass. A superscript digit, a wrong case, a prefix, a
// suffix and the empty string all fail.
TEST(PreUpdateBackup, DatabaseNames) {
  for (const char* name : {"finanz.sqlite", "finanz_p2.sqlite", "finanz_p10.sqlite", "finanz_p007.sqlite"})
    EXPECT_TRUE(is_profile_database_name(name)) << name;
  for (const char* name : {"finanz_p.sqlite", "finanz_px.sqlite", "Finanz.sqlite", "finanz.sqlite.tmp",
                           "finanz_p2.SQLITE", "finanz_p².sqlite", "xfinanz.sqlite", ""})
    EXPECT_FALSE(is_profile_database_name(name)) << name;
}

// Listing a folder that does not exist fails, and the error text carries the operating system's
// error number.
TEST(PreUpdateBackup, AFolderThatCannotBeListed) {
  testing_support::TempDir dir;
  auto copies = backup_databases_before_update(dir / "missing");
  ASSERT_FALSE(copies.ok());
  EXPECT_NE(copies.error().text.find("os error 2"), std::string::npos) << copies.error().text;
}

// The new bytes replace the file while its 0755 mode is kept. Afterwards the directory holds
// exactly one entry, so no temporary file is left behind.
TEST(AppImageInstall, ReplacesTheFileWithAnExecutableCopy) {
  testing_support::TempDir dir;
  fs::path target = dir / "Morvane.AppImage";
  testing_support::write_file(target, "old");
  ::chmod(target.c_str(), 0755);
  std::string fresh = "new image";
  ASSERT_TRUE(replace_executable(target.string(), std::vector<uint8_t>(fresh.begin(), fresh.end())).ok());
  EXPECT_EQ(testing_support::read_file(target), fresh);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // A target that does not exist is an error rather than a newly created file.
  EXPECT_FALSE(replace_executable((dir / "absent").string(), {}).ok());
  ::unsetenv("APPIMAGE");
  auto installer = installer_for("appimage");
  EXPECT_EQ(installer->install({}, PendingUpdate{}).error().text,
            "APPIMAGE is not set: this program is not running as an AppImage");
}

}  // namespace
}  // namespace morvane::app_update

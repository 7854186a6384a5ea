/*
 * Checks recovery_upgrade. It rewrites a present, UTF-8 recovery file that is not version 2 as
 * version 2 under a new key, and leaves that key in the state's pending slot for one take. Version
 * 2 files, non-UTF-8 bytes and absent files stay untouched with nothing logged. The fixture writes
 * the older format by hand and reads the slot under its lock.
 */
#include <gtest/gtest.h>

#include "store/recovery.h"
#include "store/recovery_commands.h"
#include "store/recovery_internal.h"
#include "store_files_fixture.h"
#include "test_passwords.h"

namespace morvane::store {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

// 9 bytes, fewer than the 32 digest bytes it is combined with.
constexpr const char* kUpgradePassword = "geheim1pw";

class RecoveryUpgradeTest : public testing_files::DataFolderTest {
 protected:
  fs::path recovery_file() const { return dir_ / "finanz.recovery"; }
  // Older format: digest hex of the canonical key, a colon, the password XORed with that key's
  // SHA-256 and hex-encoded, and a line feed.
  void write_older_format() {
    using namespace recovery_detail;
    std::string canonical = recovery_key_canonical(kKey);
    DerivedKey digest = sha256(canonical);
    std::string_view password = kUpgradePassword;
    Bytes encrypted = xor_with_key(Bytes(password.begin(), password.end()), Bytes(digest.begin(), digest.end()));
    write_file(recovery_file(), recovery_key_digest(canonical) + ":" + hex_encode(encrypted) + "\n");
  }
  struct Pending {
    fs::path db_path;
    std::string key;
  };
  // Copies path and key under the lock without emptying the slot, so later takes still find it.
  std::optional<Pending> pending() {
    auto guard = state_.pending_recovery.lock();
    if (!(**guard).has_value()) return std::nullopt;
    return Pending{(**guard)->db_path, std::string((**guard)->key.view())};
  }
  // An error and an empty slot both give nothing.
  std::optional<std::string> take_pending() {
    auto taken = recovery_take_pending(state_);
    if (!taken.ok() || !taken->has_value()) return std::nullopt;
    return std::string((*taken)->view());
  }
};

TEST_F(RecoveryUpgradeTest, OlderFileIsRewrittenAndItsKeyLeftPendingOnce) {
  write_older_format();
  // The older file reads with the old key first, so the change is the upgrade's doing.
  ASSERT_TRUE(recovery_read(db_path(), kKey).ok());
  recovery_upgrade(state_, db_path(), kUpgradePassword);

  auto issued = pending();
  ASSERT_TRUE(issued.has_value());
  EXPECT_EQ(issued->db_path, db_path());
  EXPECT_TRUE(read_file(recovery_file()).starts_with("v2:"));
  auto stored = recovery_read(db_path(), SecretString(issued->key));
  ASSERT_TRUE(stored.ok()) << stored.error().text;
  EXPECT_TRUE(*stored == kUpgradePassword);
  EXPECT_EQ(recovery_read(db_path(), kKey).error().text, "recovery_key_wrong");

  std::string log = log_text();
  EXPECT_NE(log.find("[INFO] [recovery] Recovery file upgraded to v2, new key issued\n"), std::string::npos);
  // The log names the event but holds neither the new key nor the password.
  EXPECT_EQ(log.find(issued->key), std::string::npos);
  EXPECT_EQ(log.find(kUpgradePassword), std::string::npos);

  EXPECT_EQ(take_pending(), std::optional<std::string>(issued->key));
  // Taking empties the slot, so the key is handed out once.
  EXPECT_FALSE(take_pending().has_value());

  // The next unlock finds version 2 and leaves file and slot alone.
  std::string upgraded = read_file(recovery_file());
  recovery_upgrade(state_, db_path(), kUpgradePassword);
  EXPECT_EQ(read_file(recovery_file()), upgraded);
  EXPECT_FALSE(pending().has_value());
}

// Unreadable content is still rewritten, since the password comes from the caller, not the file.
TEST_F(RecoveryUpgradeTest, AnyContentThatIsNotVersion2IsRewritten) {
  write_file(recovery_file(), "garbage that no reader accepts");
  recovery_upgrade(state_, db_path(), kUpgradePassword);
  ASSERT_TRUE(pending().has_value());
  EXPECT_TRUE(recovery_read(db_path(), SecretString(pending()->key)).ok());
}

// A key still pending for another database is replaced by this database's.
TEST_F(RecoveryUpgradeTest, ReplacesAKeyNobodyFetched) {
  **state_.pending_recovery.lock() = PendingRecovery{dir_ / "finanz_p2.sqlite", "OLD", ""};
  write_older_format();
  recovery_upgrade(state_, db_path(), kUpgradePassword);
  ASSERT_TRUE(pending().has_value());
  EXPECT_EQ(pending()->db_path, db_path());
}

struct LeftAloneCase {
  const char* name;
  const char* content;  // nullptr: no file
};
void PrintTo(const LeftAloneCase& c, std::ostream* os) { *os << c.name; }

// A file counts as version 2 once v2: starts it after leading white space, however damaged the
// rest.
const LeftAloneCase kLeftAlone[] = {
    {"no_file", nullptr},
    {"version2", "v2:00:11:22"},
    {"version2_after_white_space", " \n v2:damaged"},
    {"not_utf8", "\xFF\xFE"},
};

class RecoveryUpgradeLeavesAlone : public RecoveryUpgradeTest, public testing::WithParamInterface<LeftAloneCase> {};

TEST_P(RecoveryUpgradeLeavesAlone, WritesLogsAndPendsNothing) {
  if (GetParam().content) write_file(recovery_file(), GetParam().content);
  recovery_upgrade(state_, db_path(), kUpgradePassword);
  EXPECT_FALSE(pending().has_value());
  EXPECT_FALSE(fs::exists(dir_ / "morvane.log"));
  if (GetParam().content) {
    EXPECT_EQ(read_file(recovery_file()), GetParam().content);
  } else {
    EXPECT_FALSE(fs::exists(recovery_file()));
  }
}

INSTANTIATE_TEST_SUITE_P(All, RecoveryUpgradeLeavesAlone, testing::ValuesIn(kLeftAlone),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryUpgradeTest, FailedWriteIsLoggedAndTheOlderFileStays) {
  write_older_format();
  std::string before = read_file(recovery_file());
  // The folder makes the write fail, and no key is pended for a file that was not written.
  fs::create_directory(dir_ / "finanz.recovery.tmp");
  recovery_upgrade(state_, db_path(), kUpgradePassword);
  EXPECT_FALSE(pending().has_value());
  EXPECT_EQ(read_file(recovery_file()), before);
  EXPECT_NE(log_text().find("[ERROR] [recovery] Recovery upgrade failed: Is a directory (os error 21)\n"),
            std::string::npos);
}

TEST_F(RecoveryUpgradeTest, PoisonedPendingSlotStillUpgradesTheFile) {
  write_older_format();
  // The poisoned slot stops neither the rewrite nor the log line.
  state_.pending_recovery.poison();
  recovery_upgrade(state_, db_path(), kUpgradePassword);
  EXPECT_TRUE(read_file(recovery_file()).starts_with("v2:"));
  EXPECT_NE(log_text().find("Recovery file upgraded to v2, new key issued"), std::string::npos);
}

}  // namespace
}  // namespace morvane::store

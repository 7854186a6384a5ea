/*
 * Checks get_conn on a DbState. An empty connection slot gives the locked text and releases the
 * lock, and an open connection is handed out. A lock left by an exception stays poisoned for every
 * later call, and each such call logs one line unless the path lock is poisoned too.
 */
#include "store/db_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/temp_dir.h"

namespace morvane::store {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

TEST(GetConn, LockedDatabaseFailsAndLeavesConnUnlocked) {
  TempDir dir;
  DbState state(dir / "finanz.sqlite");
  auto conn = get_conn(state);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error().text, "Datenbank ist gesperrt. Bitte zuerst entsperren.");
  EXPECT_TRUE(state.conn.lock().ok());  // would deadlock if get_conn had kept it
}

TEST(GetConn, HandsOutTheOpenConnection) {
  TempDir dir;
  DbState state(dir / "finanz.sqlite");
  {
    // The slot is filled under its own lock, which is released at the end of the block before
    // get_conn takes it.
    auto slot = state.conn.lock();
    ASSERT_TRUE(slot.ok());
    **slot = std::move(*Connection::open(dir / "finanz.sqlite"));
  }
  auto conn = get_conn(state);
  ASSERT_TRUE(conn.ok());
  EXPECT_TRUE((*conn)->execute_batch("SELECT 1;").ok());
}

TEST(GetConn, ExceptionInsideTheLockPoisonsItForGood) {
  TempDir dir;
  DbState state(dir / "finanz.sqlite");
  try {
    // Leaving this scope by the throw unwinds slot while the exception is in flight, and that is
    // what poisons the conn lock.
    auto slot = state.conn.lock();
    throw std::runtime_error("body failed");
  } catch (const std::runtime_error&) {
  }
  for (int i = 0; i < 2; ++i) {
    auto conn = get_conn(state);
    ASSERT_FALSE(conn.ok());
    EXPECT_EQ(conn.error().text, "poisoned lock: another task failed inside");
  }
  std::string log = read_file(dir / "morvane.log");
  size_t first = log.find("[ERROR] [get_conn] poisoned lock: another task failed inside\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("[get_conn]", first + 1), std::string::npos);  // one line per failed call
}

TEST(GetConn, NoLogLineWhenThePathIsPoisonedToo) {
  TempDir dir;
  DbState state(dir / "finanz.sqlite");
  state.conn.poison();
  state.db_path.poison();
  EXPECT_EQ(get_conn(state).error().text, kPoisonedLockText);
  // With both locks poisoned the call still returns the poisoned text, but no morvane.log appears
  // in the folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "morvane.log"));
}

}  // namespace
}  // namespace morvane::store

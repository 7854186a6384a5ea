// What keeps the reads of a large profile database in step with its size: the page cache holds
// a file larger than the least cache whole, so no page is decrypted twice in a session; and the
// category totals have an index of their own, which a database written before it gains at its
// next unlock and which a stock SQLCipher 4 still reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "store/cipher.h"
#include "store/db_state.h"
#include "store/lifecycle.h"
#include "store/schema.h"
#include "support/temp_dir.h"

namespace morvane::store {
namespace {

constexpr const char* kLargePw = "Gross2024";

int64_t scalar(Connection& conn, const std::string& sql) {
  auto v = conn.query_row<int64_t>(sql, {}, [](Row& r) { return r.i64(0); });
  EXPECT_TRUE(v.ok()) << v.error().text;
  return v.ok() ? *v : -1;
}

// Pages read from the file (not found in the cache) since the last call.
int cache_misses(Connection& conn) {
  int current = 0, high = 0;
  sqlite3_db_status(conn.raw(), SQLITE_DBSTATUS_CACHE_MISS, &current, &high, /*reset=*/1);
  return current;
}

TEST(PageCache, HoldsAFileLargerThanTheLeastCacheWhole) {
  testing_support::TempDir dir;
  const auto path = dir / "finanz.sqlite";
  {
    auto conn = open_keyed(path, kLargePw);
    ASSERT_TRUE(conn.ok()) << conn.error().text;
    // 90 blobs of 1 MB: more than the least cache, on pages that each must be decrypted to be read.
    ASSERT_TRUE(conn->execute_batch("CREATE TABLE b (v BLOB);"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90) "
                                    "INSERT INTO b SELECT randomblob(1000000) FROM n;")
                    .ok());
  }
  auto conn = open_keyed(path, kLargePw);
  ASSERT_TRUE(conn.ok()) << conn.error().text;
  const int64_t file_bytes = scalar(*conn, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
  ASSERT_GT(file_bytes, int64_t{kCacheKiB} * 1024);
  EXPECT_LT(scalar(*conn, "PRAGMA cache_size"), -file_bytes / 1024) << "room for the whole file, in KiB";

  const std::string read_all = "SELECT sum(length(hex(v))) FROM b";
  (void)cache_misses(*conn);
  EXPECT_EQ(scalar(*conn, read_all), 90 * 2'000'000);
  EXPECT_GT(cache_misses(*conn), 20'000) << "the first read decrypts every page";
  EXPECT_EQ(scalar(*conn, read_all), 90 * 2'000'000);
  EXPECT_EQ(cache_misses(*conn), 0) << "the second finds them all in the cache";
}

TEST(PageCache, ASmallFileKeepsTheLeastCache) {
  testing_support::TempDir dir;
  auto conn = open_keyed(dir / "finanz.sqlite", kLargePw);
  ASSERT_TRUE(conn.ok()) << conn.error().text;
  EXPECT_EQ(scalar(*conn, "PRAGMA cache_size"), -kCacheKiB);
}

TEST(CategoryTotalsIndex, AnOlderDatabaseGainsItAtUnlockAndStockSqlcipherStillReadsIt) {
  testing_support::TempDir dir;
  const auto path = dir / "finanz.sqlite";
  {
    // What an older version wrote: the schema batch, without the index.
    auto conn = open_keyed(path, kLargePw);
    ASSERT_TRUE(conn.ok()) << conn.error().text;
    ASSERT_TRUE(run_schema_batch(*conn).ok());
    ASSERT_TRUE(
        conn->execute_batch("INSERT INTO accounts (name, is_default) VALUES ('Giro', 1);"
                            "INSERT INTO tx (date, desc, category, amount, type) VALUES "
                            "('2024-01-01', 'a', 'Wohnen', 800, 'out'), ('2024-01-02', 'b', 'Lohn', 2000, 'in');")
            .ok());
    EXPECT_EQ(scalar(*conn, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_tx_category_totals'"), 0);
  }
  DbState state(path);
  auto unlocked = db_unlock(state, kLargePw);
  ASSERT_TRUE(unlocked.ok()) << unlocked.error().text;
  {
    auto conn = get_conn(state);
    ASSERT_TRUE(conn.ok());
    EXPECT_EQ(scalar(**conn, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_tx_category_totals'"), 1);
  }
  ASSERT_TRUE(db_lock(state).ok());

  // The raw C API with nothing but the key, as a stock SQLCipher 4 opens the file.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto first_text = [&](const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return text;
  };
  EXPECT_EQ(sqlite3_exec(raw, "PRAGMA key = 'Gross2024';", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(first_text("PRAGMA integrity_check;"), "ok");
  EXPECT_EQ(first_text("SELECT group_concat(category || ':' || amount, ',') FROM "
                       "(SELECT category, amount FROM tx INDEXED BY idx_tx_category_totals ORDER BY category)"),
            "Lohn:2000.0,Wohnen:800.0");
  sqlite3_close(raw);
}

}  // namespace
}  // namespace morvane::store

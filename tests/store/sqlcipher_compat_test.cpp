// Files this system writes must open in a stock SQLCipher 4 with nothing but the password, and
// files a stock SQLCipher 4 wrote must unlock here: the raw sqlite3 C API of the same SQLCipher
// build stands in for the stock shell, with "PRAGMA key" and no compatibility pragma.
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

using testing_support::read_file;
namespace fs = std::filesystem;

constexpr const char* kCompatPw = "Kompat1bel";

// A raw handle, closed on scope exit; every call checked with the engine's own message.
class RawDb {
 public:
  explicit RawDb(const fs::path& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    EXPECT_EQ(rc, SQLITE_OK);
  }
  ~RawDb() { sqlite3_close(db_); }
  bool exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    // The statement may hold the password: only the engine's message is shown.
    if (rc != SQLITE_OK) ADD_FAILURE() << (message ? message : "?");
    sqlite3_free(message);
    return rc == SQLITE_OK;
  }
  std::string text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(stmt, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    } else {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

void expect_not_plain_sqlite(const fs::path& path) {
  std::string header = read_file(path).substr(0, 16);
  ASSERT_EQ(header.size(), 16u);
  EXPECT_NE(header, std::string("SQLite format 3\0", 16));
}

TEST(SqlcipherCompat, SetupFileOpensInStockSqlcipherWithThePasswordOnly) {
  testing_support::TempDir dir;
  DbState state(dir / "finanz.sqlite");
  ASSERT_TRUE(db_setup(state, kCompatPw).ok());
  ASSERT_TRUE(db_lock(state).ok());
  ASSERT_NO_FATAL_FAILURE(expect_not_plain_sqlite(dir / "finanz.sqlite"));

  RawDb raw(dir / "finanz.sqlite");
  ASSERT_TRUE(raw.exec("PRAGMA key = 'Kompat1bel';"));
  EXPECT_EQ(raw.text("PRAGMA cipher_version;").substr(0, 6), "4.6.1 ");
  // The library's defaults, which fix the file format.
  EXPECT_EQ(raw.text("PRAGMA kdf_iter;"), "256000");
  EXPECT_EQ(raw.text("PRAGMA cipher_page_size;"), "4096");
  EXPECT_EQ(raw.text("PRAGMA cipher_hmac_algorithm;"), "HMAC_SHA512");
  EXPECT_EQ(raw.text("PRAGMA cipher_kdf_algorithm;"), "PBKDF2_HMAC_SHA512");
  EXPECT_EQ(raw.text("SELECT name FROM accounts WHERE id = 1;"), "Hauptkonto");
  EXPECT_EQ(raw.text("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';"), "12");
}

TEST(SqlcipherCompat, StockSqlcipherFileUnlocksHere) {
  testing_support::TempDir dir;
  {
    RawDb raw(dir / "finanz.sqlite");
    ASSERT_TRUE(raw.exec("PRAGMA key = 'Kompat1bel';"));
    EXPECT_EQ(raw.text("PRAGMA cipher_version;").substr(0, 6), "4.6.1 ");
    ASSERT_TRUE(raw.exec(std::string(kSchemaBatch)));
    ASSERT_TRUE(
        raw.exec("INSERT INTO accounts (name, is_default) VALUES ('Giro', 1);"
                 "INSERT INTO tx (date, desc, category, amount, type) VALUES ('2025-02-01', 'Miete', 'Wohnen', "
                 "750.0, 'out');"));
  }
  ASSERT_NO_FATAL_FAILURE(expect_not_plain_sqlite(dir / "finanz.sqlite"));

  DbState state(dir / "finanz.sqlite");
  EXPECT_EQ(*db_status(state), "locked");
  auto unlocked = db_unlock(state, kCompatPw);
  ASSERT_TRUE(unlocked.ok()) << unlocked.error().text;
  auto conn = get_conn(state);
  ASSERT_TRUE(conn.ok());
  auto desc =
      (*conn)->query_row<std::string>("SELECT desc FROM tx WHERE account_id = 1", {}, [](Row& r) { return r.text(0); });
  ASSERT_TRUE(desc.ok()) << desc.error().text;
  EXPECT_EQ(*desc, "Miete");
  EXPECT_EQ(*count_accounts(**conn), 1);  // the existing account is kept; no "Hauptkonto" is added
}

}  // namespace
}  // namespace morvane::store

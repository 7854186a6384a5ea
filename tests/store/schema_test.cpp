/*
 * Tests of run_schema_batch, run_migrations and ensure_default_account on a connection opened in a
 * temporary folder. The batch must be repeatable without changing anything. Migrations must bring
 * an old table layout up to the point where the batch and the default-account step can finish it.
 * The two DefaultAccount modes differ in whether an existing account stops the insert.
 */
#include "store/schema.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace morvane::store {
namespace {

using testing_support::TempDir;

// Returns the single integer the query yields. On failure it records a test failure and returns
// -1, so the following comparison also fails.
int64_t scalar(Connection& conn, const char* sql) {
  auto v = conn.query_row<int64_t>(sql, {}, [](Row& r) { return r.i64(0); });
  EXPECT_TRUE(v.ok()) << v.error().text;
  return v.ok() ? *v : -1;
}

// One line per sqlite_master entry, ordered by name, with automatic indexes (which have no SQL) as
// empty lines. Equal dumps mean no object was added, dropped or altered.
std::string schema_dump(Connection& conn) {
  auto rows = conn.query<std::string>("SELECT sql FROM sqlite_master ORDER BY name", {},
                                      [](Row& r) { return r.opt_text(0).value_or(""); });
  std::string all;
  for (const auto& s : *rows) all += s + "\n";
  return all;
}

class SchemaTest : public testing::Test {
 protected:
  // conn_ is filled only after the open succeeded, so conn() is never reached with an empty
  // optional.
  void SetUp() override {
    auto c = Connection::open(dir_ / "finanz.sqlite");
    ASSERT_TRUE(c.ok());
    conn_.emplace(std::move(*c));
  }
  Connection& conn() { return *conn_; }
  TempDir dir_;
  std::optional<Connection> conn_;
};

TEST_F(SchemaTest, CreatesTwelveTablesAndSevenIndexesIdempotently) {
  ASSERT_TRUE(run_schema_batch(conn()).ok());
  std::string first = schema_dump(conn());
  ASSERT_TRUE(run_schema_batch(conn()).ok());
  EXPECT_EQ(schema_dump(conn()), first);
  // sqlite_sequence is left out because the engine creates it for AUTOINCREMENT tables; the "sql
  // IS NOT NULL" filter counts only declared indexes.
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence'"), 12);
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"), 7);
}

TEST_F(SchemaTest, MigrationsOnAFreshSchemaChangeNothing) {
  ASSERT_TRUE(run_schema_batch(conn()).ok());
  std::string before = schema_dump(conn());
  ASSERT_TRUE(run_migrations(conn()).ok());
  EXPECT_EQ(schema_dump(conn()), before);
}

// The tables carry an old layout with no account_id column. Migrations add it, with 0 on the two
// existing rows. The schema batch then creates accounts, and the default-account step inserts
// account 1 and moves the rows at 0 onto it. goals gains its four later columns.
TEST_F(SchemaTest, OldDatabaseGainsColumnsAndMovesAccountZeroRows) {
  ASSERT_TRUE(conn()
                  .execute_batch(
                      "CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, desc TEXT NOT NULL,"
                      " category TEXT NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL);"
                      "CREATE TABLE goals (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, target REAL NOT "
                      "NULL, current REAL NOT NULL DEFAULT 0, deadline TEXT NOT NULL);"
                      "CREATE TABLE recurrings (id INTEGER PRIMARY KEY AUTOINCREMENT, desc_pattern TEXT NOT NULL,"
                      " active INTEGER NOT NULL DEFAULT 1);"
                      "INSERT INTO tx (date, desc, category, amount, type) VALUES ('2024-01-01','a','c',1,'out');"
                      "INSERT INTO tx (date, desc, category, amount, type) VALUES ('2024-01-02','b','c',2,'in');")
                  .ok());
  ASSERT_TRUE(run_migrations(conn()).ok());
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM tx WHERE account_id = 0"), 2);
  auto schema = run_schema_batch(conn());
  ASSERT_TRUE(schema.ok()) << schema.error().text;
  ASSERT_TRUE(ensure_default_account(conn(), DefaultAccount::kInsertWhenMissing).ok());
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM tx WHERE account_id = 1"), 2);
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM accounts WHERE id = 1 AND name = 'Hauptkonto' AND is_default = 1"), 1);
  EXPECT_EQ(scalar(conn(),
                   "SELECT count(*) FROM pragma_table_info('goals') WHERE name IN ('goal_type','milestones',"
                   "'category','skip_months')"),
            4);
}

// An existing account 5 stops the insert, so accounts keeps one row. The row at 0 is expected
// under account 1 afterwards and the row at 5 where it was.
TEST_F(SchemaTest, DefaultAccountIsNotAddedWhenAnotherAccountExists) {
  ASSERT_TRUE(run_schema_batch(conn()).ok());
  ASSERT_TRUE(conn()
                  .execute_batch("INSERT INTO accounts (id, name) VALUES (5, 'Giro');"
                                 "INSERT INTO tx (date,desc,category,amount,type,account_id) VALUES "
                                 "('2024-01-01','a','c',1,'out',0),('2024-01-01','b','c',1,'out',5);")
                  .ok());
  ASSERT_TRUE(ensure_default_account(conn(), DefaultAccount::kInsertWhenMissing).ok());
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM accounts"), 1);
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM tx WHERE account_id = 1"), 1);
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM tx WHERE account_id = 5"), 1);
}

// kInsertAlways adds a row on each call without checking, so two calls leave two accounts of the
// same name.
TEST_F(SchemaTest, InsertAlwaysAddsASecondDefaultAccount) {
  ASSERT_TRUE(run_schema_batch(conn()).ok());
  ASSERT_TRUE(ensure_default_account(conn(), DefaultAccount::kInsertAlways).ok());
  ASSERT_TRUE(ensure_default_account(conn(), DefaultAccount::kInsertAlways).ok());
  EXPECT_EQ(scalar(conn(), "SELECT count(*) FROM accounts WHERE name = 'Hauptkonto'"), 2);
}

}  // namespace
}  // namespace morvane::store

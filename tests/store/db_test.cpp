/*
 * Exercises the Connection wrapper and its helpers on files in a TempDir. It covers literal
 * quoting, refusal of paths that are not text, typed binding and reading with their error texts,
 * and count_tx. It also covers finish_transaction, the scoped Transaction and key_connection's NUL
 * check. Each result is checked through ok(), error().text and dereference.
 */
#include "store/db.h"

#include <gtest/gtest.h>

#include "store/cipher.h"
#include "support/temp_dir.h"

namespace morvane::store {
namespace {

using testing_support::TempDir;

TEST(QuoteSqlLiteral, DoublesEverySingleQuote) {
  // Only single quotes change, and no surrounding quotes are added, so the caller supplies them.
  EXPECT_EQ(quote_sql_literal("a'b"), "a''b");
  EXPECT_EQ(quote_sql_literal("''"), "''''");
  EXPECT_EQ(quote_sql_literal(""), "");
}

TEST(Connection, PathThatIsNotTextFailsBeforeTheEngineCreatesAFile) {
  TempDir dir;
  // A 0xFF byte is not valid UTF-8, and the second path holds NUL bytes within its ten characters;
  // neither may reach the engine.
  const std::filesystem::path not_text = dir / "f\xFF.sqlite";
  const std::filesystem::path with_nul = dir / std::string("f\0.sqlite", 10);
  for (const auto& path : {not_text, with_nul}) {
    EXPECT_FALSE(Connection::open(path).ok());
    EXPECT_FALSE(Connection::open(path, OpenMode::kReadOnly).ok());
  }
  // Neither path, in either mode, left a file behind in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Connection, RoundTripsTypedValues) {
  TempDir dir;
  auto conn = Connection::open(dir / "t.sqlite");
  ASSERT_TRUE(conn.ok()) << conn.error().text;
  ASSERT_TRUE(conn->execute_batch("CREATE TABLE t (i INTEGER, r REAL, s TEXT);").ok());
  // An empty optional binds as NULL and reads back through opt_text as nullopt.
  std::optional<std::string> none;
  ASSERT_TRUE(conn->execute("INSERT INTO t VALUES (?1, ?2, ?3)", {int64_t{7}, 2.5, none}).ok());
  struct R {
    int64_t i;
    double r;
    std::optional<std::string> s;
  };
  auto rows = conn->query<R>("SELECT i, r, s FROM t", {}, [](Row& row) {
    return R{row.i64(0), row.f64(1), row.opt_text(2)};
  });
  ASSERT_TRUE(rows.ok()) << rows.error().text;
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].i, 7);
  EXPECT_EQ((*rows)[0].r, 2.5);
  EXPECT_FALSE((*rows)[0].s.has_value());
}

TEST(Connection, ReportsTypeMismatchAndMissingRow) {
  TempDir dir;
  auto conn = Connection::open(dir / "t.sqlite");
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(conn->execute_batch("CREATE TABLE t (s TEXT); INSERT INTO t VALUES (NULL);").ok());
  auto text = conn->query_row<std::string>("SELECT s FROM t", {}, [](Row& r) { return r.text(0); });
  ASSERT_FALSE(text.ok());
  // text() on a NULL column is an error naming the type, index and column, not an empty string.
  EXPECT_EQ(text.error().text, "Invalid column type Null at index: 0, name: s");
  auto none = conn->query_row<std::string>("SELECT s FROM t WHERE 0", {}, [](Row& r) { return r.text(0); });
  ASSERT_FALSE(none.ok());
  // query_row requires a row: WHERE 0 yields none, which is an error rather than a default value.
  EXPECT_EQ(none.error().text, "Query returned no rows");
}

TEST(CountTx, FailsWithTheEngineTextWithoutTable) {
  TempDir dir;
  auto conn = Connection::open(dir / "t.sqlite");
  ASSERT_TRUE(conn.ok());
  auto n = count_tx(*conn);
  ASSERT_FALSE(n.ok());
  // count_tx passes the engine's message through when table tx is missing; once the table exists,
  // an empty one counts 0.
  EXPECT_EQ(n.error().text, "no such table: tx");
  ASSERT_TRUE(conn->execute_batch("CREATE TABLE tx (id INTEGER);").ok());
  EXPECT_EQ(*count_tx(*conn), 0);
}

TEST(FinishTransaction, LeavesNoTransactionOpenWhenCommitFails) {
  TempDir dir;
  auto conn = Connection::open(dir / "t.sqlite");
  ASSERT_TRUE(conn.ok());
  // The foreign key is deferred, so a bad insert passes at once and fails only at COMMIT.
  ASSERT_TRUE(conn->execute_batch("PRAGMA foreign_keys=ON; CREATE TABLE p (id INTEGER PRIMARY KEY);"
                                  "CREATE TABLE c (pid INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED);")
                  .ok());
  // pid 42 has no parent row in p, so the commit in finish_transaction must fail.
  ASSERT_TRUE(conn->execute_batch("BEGIN DEFERRED; INSERT INTO c VALUES (42);").ok());
  auto done = finish_transaction(*conn);
  EXPECT_FALSE(done.ok());
  // After the failed commit the connection is back in autocommit mode rather than inside a
  // half-finished transaction.
  EXPECT_FALSE(conn->in_transaction());
}

int64_t rows_in(Connection& conn) {
  return conn.query_row<int64_t>("SELECT count(*) FROM t", {}, [](Row& r) { return r.i64(0); }).value();
}

TEST(Transaction, CommitsOrRollsBackWhenLeftUncommitted) {
  TempDir dir;
  auto conn = Connection::open(dir / "t.sqlite");
  ASSERT_TRUE(conn.ok());
  ASSERT_TRUE(conn->execute_batch("CREATE TABLE t (a INTEGER, b TEXT);").ok());
  {
    auto tx = Transaction::begin(*conn);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(conn->execute("INSERT INTO t VALUES (?1, ?2)", {1, "x"}).ok());
    EXPECT_TRUE(conn->in_transaction());
  }  // an early return: nothing stays
  EXPECT_FALSE(conn->in_transaction());
  EXPECT_EQ(rows_in(*conn), 0);

  auto tx = Transaction::begin(*conn);
  ASSERT_TRUE(tx.ok());
  auto insert = conn->prepare("INSERT INTO t VALUES (?1, ?2)");
  ASSERT_TRUE(insert.ok());
  for (int i = 0; i < 3; ++i) {
    const std::string text = std::to_string(i);  // values borrow their texts: it must outlive the call
    const SqlValue row[] = {i, text};
    ASSERT_TRUE(insert->execute(Params(row)).ok());  // bulk work: one statement, a span per row
  }
  ASSERT_TRUE(tx->commit().ok());
  EXPECT_FALSE(tx->commit().ok()) << "a transaction ends once";
  EXPECT_EQ(rows_in(*conn), 3);
}

TEST(KeyConnection, RefusesNulBeforeBuildingTheStatement) {
  TempDir dir;
  auto conn = Connection::open(dir / "t.sqlite");
  ASSERT_TRUE(conn.ok());
  auto keyed = key_connection(*conn, std::string_view("ab\0cd", 5));
  ASSERT_FALSE(keyed.ok());
  EXPECT_EQ(keyed.error().text, kPasswordNulText);
  // Nothing after the NUL may leak into the error text.
  EXPECT_EQ(keyed.error().text.find("cd"), std::string::npos);
}

}  // namespace
}  // namespace morvane::store

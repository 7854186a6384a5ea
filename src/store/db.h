// db.h: the only way code talks SQL. Numbered parameters only; one thread per Connection at a
// time; every failure is a Result whose text is the database's own display text (kind kDatabase).
// Keying a database file under its password is cipher.h's.
//
//   auto n = conn.execute("UPDATE tx SET goal_id=?1 WHERE id=?2", {goal_id, tx_id});
//   auto rows = conn.query<Tx>("SELECT id,date FROM tx WHERE date >= ?1", {since},
//                              [](Row& r) { return Tx{.id = r.i64(0), .date = r.text(1)}; });
//   auto tx = Transaction::begin(conn);            // BEGIN DEFERRED
//   ... statements; an early return rolls back ...
//   if (auto done = tx->commit(); !done.ok()) return done.error();
//
// Bulk work prepares once and binds a span per row: `insert->execute(std::span(values))`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace morvane::store {

// One bound parameter. Texts are borrowed for the duration of the call.
class SqlValue {
 public:
  enum class Kind { kNull, kInt, kReal, kText };
  SqlValue(std::nullptr_t) {}
  SqlValue(int v) : kind_(Kind::kInt), int_(v) {}
  SqlValue(long v) : kind_(Kind::kInt), int_(v) {}
  SqlValue(long long v) : kind_(Kind::kInt), int_(v) {}
  SqlValue(unsigned v) : kind_(Kind::kInt), int_(v) {}
  SqlValue(bool v) : kind_(Kind::kInt), int_(v ? 1 : 0) {}
  SqlValue(double v) : kind_(Kind::kReal), real_(v) {}
  SqlValue(std::string_view v) : kind_(Kind::kText), text_(v) {}
  SqlValue(const std::string& v) : kind_(Kind::kText), text_(v) {}
  SqlValue(const char* v) : kind_(Kind::kText), text_(v) {}
  template <class T>
  SqlValue(const std::optional<T>& v) : SqlValue(nullptr) {
    if (v) *this = SqlValue(*v);
  }

  Kind kind() const { return kind_; }
  int64_t int_value() const { return int_; }
  double real_value() const { return real_; }
  std::string_view text_value() const { return text_; }

 private:
  Kind kind_ = Kind::kNull;
  int64_t int_ = 0;
  double real_ = 0;
  std::string_view text_;
};
using Params = std::span<const SqlValue>;
using ParamList = std::initializer_list<SqlValue>;

// The current row of a query. Typed reads never throw: the first read whose column holds another
// type is remembered, the read returns an empty value, and the query fails with that text.
class Row {
 public:
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

  int64_t i64(int col);
  int32_t i32(int col);
  double f64(int col);    // INTEGER columns are read as their value
  bool boolean(int col);  // an INTEGER; anything but 0 is true
  std::string text(int col);
  std::optional<std::string> opt_text(int col);
  std::optional<int64_t> opt_i64(int col);
  std::optional<double> opt_f64(int col);
  bool is_null(int col) const;
  // Whether the column holds an INTEGER (or TEXT): for readers that pass over a row of another
  // type instead of failing the whole query.
  bool is_integer(int col) const;
  bool is_text(int col) const;

  const std::optional<std::string>& error() const { return error_; }

 private:
  bool expect(int col, int sqlite_type, bool also_integer = false);
  sqlite3_stmt* stmt_;
  std::optional<std::string> error_;
};

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Runs the statement to its end with these parameters; returns the number of changed rows.
  Result<int64_t> execute(Params params);
  Result<int64_t> execute(ParamList params = {}) { return execute(Params(params.begin(), params.size())); }

  // Calls visit(Row&) for every row; the first failure (of a step or of a typed read) ends the walk.
  template <class Visit>
  Result<void> for_each_row(Params params, Visit&& visit) {
    if (auto bound = bind_all(params); !bound.ok()) return bound.error();
    for (;;) {
      auto more = step();
      if (!more.ok()) return more.error();
      if (!*more) return success();
      Row row(stmt_);
      visit(row);
      if (row.error()) return row_failed(*row.error());
    }
  }

  // Each row mapped to a T by map(Row&).
  template <class T, class Map>
  Result<std::vector<T>> query(Params params, Map&& map) {
    std::vector<T> out;
    auto each = for_each_row(params, [&](Row& row) { out.push_back(map(row)); });
    if (!each.ok()) return each.error();
    return out;
  }

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Result<void> bind_all(Params params);
  Result<bool> step();  // true: a row is there; false: done (the statement is reset)
  CommandError row_failed(const std::string& text);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

enum class OpenMode {
  kReadWriteCreate,  // read-write, create, URI names, no mutex: the profile database itself
  kReadOnly,         // never creates a file; databases attached to it are read-only too
  // The file read-only, while a database ATTACHed to the connection may be written: the restore
  // reads a backup through it and writes the copy it attaches.
  kReadOnlyAttachWritable,
};

class Connection {
 public:
  // Extended result codes and a 5000 ms busy timeout, both checked. A path that is not UTF-8 text
  // or holds a NUL is refused before the engine sees it; that and a file the engine cannot open
  // fail with kind kIo.
  static Result<Connection> open(const std::filesystem::path& path, OpenMode mode = OpenMode::kReadWriteCreate);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs one or more statements without parameters; stops at the first failure.
  Result<void> execute_batch(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  Result<int64_t> execute(std::string_view sql, Params params);
  Result<int64_t> execute(std::string_view sql, ParamList params = {}) {
    return execute(sql, Params(params.begin(), params.size()));
  }

  template <class T, class Map>
  Result<std::vector<T>> query(std::string_view sql, ParamList params, Map&& map) {
    auto stmt = prepare(sql);
    if (!stmt.ok()) return stmt.error();
    return stmt->query<T>(Params(params.begin(), params.size()), map);
  }

  // The first row only; "Query returned no rows" when there is none.
  template <class T, class Map>
  Result<T> query_row(std::string_view sql, ParamList params, Map&& map) {
    auto row = query_optional<T>(sql, params, map);
    if (!row.ok()) return row.error();
    if (!row->has_value()) return CommandError{kNoRowsText, ErrorKind::kDatabase};
    return std::move(**row);
  }

  template <class T, class Map>
  Result<std::optional<T>> query_optional(std::string_view sql, ParamList params, Map&& map) {
    auto stmt = prepare(sql);
    if (!stmt.ok()) return stmt.error();
    std::optional<T> first;
    auto each = stmt->for_each_row(Params(params.begin(), params.size()), [&](Row& row) {
      if (!first) first = map(row);
    });
    if (!each.ok()) return each.error();
    return first;
  }

  int64_t last_insert_rowid() const;
  bool in_transaction() const;  // SQLite's autocommit mode is off
  // Whether the last call that failed on this connection could not read or write the file itself
  // (a full disk, an I/O error, a damaged, read-only or locked file, no memory), as opposed to a
  // statement that the schema refuses.
  bool last_failure_was_storage() const;
  sqlite3* raw() const { return db_; }

  static constexpr const char* kNoRowsText = "Query returned no rows";

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// Ends a "BEGIN DEFERRED" transaction: COMMIT, and ROLLBACK when the COMMIT left it open. Returns
// the COMMIT's result.
Result<void> finish_transaction(Connection& conn);

// One "BEGIN DEFERRED" transaction. commit() ends it through finish_transaction; a Transaction
// that goes out of scope uncommitted (an early return, an exception) rolls back.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& conn);
  Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  Result<void> commit();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;  // null once ended
};

}  // namespace morvane::store

// db.h: the only way code talks SQL. Numbered parameters only; one thread per Connection at a
// time; every failure is a Result whose text is the database's own display text (db_error_text).
//
//   auto conn = Connection::open(path);
//   auto n = conn->execute("UPDATE tx SET goal_id=?1 WHERE id=?2", {goal_id, tx_id});
//   auto rows = conn->query<Tx>("SELECT id,date FROM tx WHERE date >= ?1", {since},
//                               [](Row& r) { return Tx{.id = r.i64(0), .date = r.text(1)}; });
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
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
using Params = std::initializer_list<SqlValue>;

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

  const std::optional<std::string>& error() const { return error_; }

 private:
  bool expect(int col, int sqlite_type, bool also_integer = false);
  sqlite3_stmt* stmt_;
  std::optional<std::string> error_;
};

template <class T>
using RowMapper = std::function<T(Row&)>;

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Runs the statement to its end with these parameters; returns the number of changed rows.
  Result<int64_t> execute(Params params);

  template <class T>
  Result<std::vector<T>> query(Params params, const RowMapper<T>& map) {
    std::vector<T> out;
    auto each = for_each_row(params, [&](Row& row) { out.push_back(map(row)); });
    if (!each.ok()) return each.error();
    return out;
  }

  // Calls visit for every row; the first failure (of a step or of a typed read) ends the walk.
  Result<void> for_each_row(Params params, const std::function<void(Row&)>& visit);

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Result<void> bind_all(Params params);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
 public:
  // open_connection: read-write, create, URI names, no mutex; extended codes; 5000 ms busy timeout.
  static Result<Connection> open(const std::filesystem::path& path);
  // The same with the read-only flag alone: never creates a file.
  static Result<Connection> open_read_only(const std::filesystem::path& path);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs one or more statements without parameters; stops at the first failure.
  Result<void> execute_batch(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);
  Result<int64_t> execute(std::string_view sql, Params params = {});

  template <class T>
  Result<std::vector<T>> query(std::string_view sql, Params params, const RowMapper<T>& map) {
    auto stmt = prepare(sql);
    if (!stmt.ok()) return stmt.error();
    return stmt->query<T>(params, map);
  }

  // The first row only; "Query returned no rows" when there is none.
  template <class T>
  Result<T> query_row(std::string_view sql, Params params, const RowMapper<T>& map) {
    auto row = query_optional<T>(sql, params, map);
    if (!row.ok()) return row.error();
    if (!row->has_value()) return CommandError{kNoRowsText};
    return std::move(**row);
  }

  template <class T>
  Result<std::optional<T>> query_optional(std::string_view sql, Params params, const RowMapper<T>& map) {
    auto stmt = prepare(sql);
    if (!stmt.ok()) return stmt.error();
    std::optional<T> first;
    auto each = stmt->for_each_row(params, [&](Row& row) {
      if (!first) first = map(row);
    });
    if (!each.ok()) return each.error();
    return first;
  }

  int64_t last_insert_rowid() const;
  bool in_transaction() const;  // SQLite's autocommit mode is off
  sqlite3* raw() const { return db_; }

  static constexpr const char* kNoRowsText = "Query returned no rows";

 private:
  static Result<Connection> open_with_flags(const std::filesystem::path& path, int flags);
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// A copy of the text with every single quote doubled; no quotes are added around it. Used only
// for the key, rekey and attach statements, which cannot take parameters.
std::string quote_sql_literal(std::string_view text);

// "PRAGMA key = '<password>';" run as a batch. A password holding U+0000 is refused before any
// statement is built, since the engine's error would echo part of it.
Result<void> key_connection(Connection& conn, std::string_view password);

// Ends a "BEGIN DEFERRED" transaction: COMMIT, and ROLLBACK when the COMMIT left it open.
Result<void> finish_transaction(Connection& conn);

Result<int64_t> count_tx(Connection& conn);
Result<int64_t> count_accounts(Connection& conn);

// The label a snapshot is stored under when the front end gives none.
inline std::string default_snapshot_label() { return "manual"; }

// The probe that tells whether a keyed (or unkeyed) connection can read its file.
inline constexpr std::string_view kProbeSql = "SELECT count(*) FROM sqlite_master;";

inline constexpr const char* kPasswordNulText = "Das Passwort enthält ein unzulässiges Zeichen.";

}  // namespace morvane::store

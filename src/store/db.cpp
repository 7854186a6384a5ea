/*
 * Wraps the SQLite C API in move-only Connection and Statement handles, a Row reader whose first
 * type error sticks, and a Transaction guard. Connection::open refuses unusable paths, picks the
 * flags and file name for each OpenMode, and turns on extended codes and a busy timeout. prepare
 * hands out Statements that keep the connection's raw handle for their error texts. A Statement
 * binds its whole parameter list on every run, steps through the rows, and resets itself once it
 * is done or has failed, so it can run again. Each engine failure becomes a CommandError built
 * from the engine's message, read before the statement is reset.
 */
#include "store/db.h"

#include <sqlite3.h>

#include <cstring>

#include "base/utf8.h"

namespace morvane::store {
namespace {

CommandError sqlite_error(sqlite3* db) {
  // With no handle there is no message to read, so the text names the one failure that leaves no
  // handle.
  return CommandError{db ? sqlite3_errmsg(db) : "out of memory", ErrorKind::kDatabase};
}

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kReadWriteCreate:
      return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    case OpenMode::kReadOnly:
      // No URI flag here, so a name is taken as a plain file name, and no mutex flag either.
      return SQLITE_OPEN_READONLY;
    case OpenMode::kReadOnlyAttachWritable:
      break;
  }
  // Attached databases take the connection's flags; the file itself is limited by its URI.
  return SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
}

// "file:" and the path, every byte but the unreserved ones percent-encoded, then "?mode=ro".
std::string read_only_uri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  // Works on bytes, so each byte of a multi-byte UTF-8 character gets its own escape. For example,
  // "/a b" becomes "file:/a%20b?mode=ro".
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri + "?mode=ro";
}

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

}  // namespace

// ---- Row ----

bool Row::expect(int col, int sqlite_type, bool also_integer) {
  // The first mismatch sticks: every later read returns an empty value without looking at its
  // column, so the error names the first bad column.
  if (error_) return false;
  int type = sqlite3_column_type(stmt_, col);
  if (type == sqlite_type || (also_integer && type == SQLITE_INTEGER)) return true;
  const char* name = sqlite3_column_name(stmt_, col);
  error_ = std::string("Invalid column type ") + type_name(type) + " at index: " + std::to_string(col) +
           ", name: " + (name ? name : "");
  return false;
}

int64_t Row::i64(int col) { return expect(col, SQLITE_INTEGER) ? sqlite3_column_int64(stmt_, col) : 0; }

int32_t Row::i32(int col) {
  if (!expect(col, SQLITE_INTEGER)) return 0;
  int64_t v = sqlite3_column_int64(stmt_, col);
  // For example, 3000000000 is above INT32_MAX (2147483647), so it is recorded as an error and 0
  // is returned instead of a wrapped value.
  if (v < INT32_MIN || v > INT32_MAX) {
    error_ = "Integer " + std::to_string(v) + " out of range at index " + std::to_string(col);
    return 0;
  }
  return static_cast<int32_t>(v);
}

double Row::f64(int col) { return expect(col, SQLITE_FLOAT, true) ? sqlite3_column_double(stmt_, col) : 0.0; }

bool Row::boolean(int col) { return i64(col) != 0; }

std::string Row::text(int col) {
  if (!expect(col, SQLITE_TEXT)) return {};
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  // The text is read before its byte count, and the length comes from that count, so NUL bytes
  // inside the value are kept.
  return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

bool Row::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
bool Row::is_integer(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_INTEGER; }
bool Row::is_text(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_TEXT; }

std::optional<std::string> Row::opt_text(int col) {
  // NULL is tested first, so a NULL column gives nullopt instead of the type error that the typed
  // read would record.
  if (is_null(col)) return std::nullopt;
  return text(col);
}

std::optional<int64_t> Row::opt_i64(int col) {
  if (is_null(col)) return std::nullopt;
  return i64(col);
}

std::optional<double> Row::opt_f64(int col) {
  if (is_null(col)) return std::nullopt;
  return f64(col);
}

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // Finalizing a null statement does nothing, so assigning onto a moved-from Statement is
    // harmless.
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Result<void> Statement::bind_all(Params params) {
  // Reset and cleared first, so a statement left in the middle of an earlier run, or still holding
  // old values, can be bound again.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  // The count must match exactly. Fewer values would leave parameters NULL without notice, and
  // more would have nowhere to go.
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt_)) {
    return CommandError{"Wrong number of parameters passed to query. Got " + std::to_string(params.size()) +
                            ", needed " + std::to_string(sqlite3_bind_parameter_count(stmt_)),
                        ErrorKind::kDatabase};
  }
  int index = 1;
  for (const SqlValue& v : params) {
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case SqlValue::Kind::kNull:
        rc = sqlite3_bind_null(stmt_, index);
        break;
      case SqlValue::Kind::kInt:
        rc = sqlite3_bind_int64(stmt_, index, v.int_value());
        break;
      case SqlValue::Kind::kReal:
        rc = sqlite3_bind_double(stmt_, index, v.real_value());
        break;
      case SqlValue::Kind::kText:
        // SQLITE_TRANSIENT makes SQLite copy the text, because the SqlValue only borrows it.
        rc = sqlite3_bind_text64(stmt_, index, v.text_value().data(), v.text_value().size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
    }
    if (rc != SQLITE_OK) return sqlite_error(db_);
    ++index;
  }
  return success();
}

Result<int64_t> Statement::execute(Params params) {
  auto bound = bind_all(params);
  if (!bound.ok()) return bound.error();
  int rc;
  // Any rows a statement yields are stepped over and thrown away; only the end of the run matters
  // here.
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // The message is read before the reset.
    CommandError e = sqlite_error(db_);
    sqlite3_reset(stmt_);
    return e;
  }
  sqlite3_reset(stmt_);
  // The changes count comes from the connection, so it is the count of the last INSERT, UPDATE or
  // DELETE run on it.
  return static_cast<int64_t>(sqlite3_changes64(db_));
}

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    // Resetting at the end lets the statement release what it holds and be bound again for the
    // next walk.
    sqlite3_reset(stmt_);
    return false;
  }
  CommandError e = sqlite_error(db_);
  sqlite3_reset(stmt_);
  return e;
}

CommandError Statement::row_failed(const std::string& text) {
  // The walk stopped partway through the result set, so the statement is reset here, just as
  // step() resets it at the end.
  sqlite3_reset(stmt_);
  return CommandError{text, ErrorKind::kDatabase};
}

// ---- Connection ----

Result<Connection> Connection::open(const std::filesystem::path& path, OpenMode mode) {
  const std::string& native = path.native();
  // The engine takes the name as UTF-8 text: a path that is not text is refused before it is called.
  if (native.find('\0') != std::string::npos) return CommandError{"path contains a NUL character", ErrorKind::kIo};
  if (!is_valid_utf8(native)) return CommandError{"path is not valid UTF-8 text", ErrorKind::kIo};
  std::string name = mode == OpenMode::kReadOnlyAttachWritable ? read_only_uri(native) : native;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, open_flags(mode), nullptr);
  if (rc != SQLITE_OK) {
    // A file that cannot be opened is the file system's failure, whatever the engine calls it.
    CommandError e{db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), ErrorKind::kIo};
    sqlite3_close(db);
    return e;
  }
  // Wrapped before the settings are made, so a failed setting returns with the handle closed by
  // the destructor.
  Connection conn(db);
  if (sqlite3_extended_result_codes(db, 1) != SQLITE_OK || sqlite3_busy_timeout(db, 5000) != SQLITE_OK) {
    return sqlite_error(db);
  }
  return conn;
}

Connection::Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Result<void> Connection::execute_batch(std::string_view sql) {
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // SQLite allocates the message, so it is copied into the error before sqlite3_free releases
    // it.
    CommandError e{message ? message : sqlite3_errmsg(db_), ErrorKind::kDatabase};
    sqlite3_free(message);
    return e;
  }
  return success();
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) return sqlite_error(db_);
  // A null statement with SQLITE_OK means the text held no statement at all, for example an empty
  // or comment-only string.
  if (!stmt) return CommandError{"Execute returned results - did you mean to call query?", ErrorKind::kDatabase};
  return Statement(db_, stmt);
}

Result<int64_t> Connection::execute(std::string_view sql, Params params) {
  auto stmt = prepare(sql);
  if (!stmt.ok()) return stmt.error();
  return stmt->execute(params);
}

int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Connection::last_failure_was_storage() const {
  // Extended result codes are on, so the low byte is masked to get the primary code. For example,
  // SQLITE_IOERR_WRITE (778) & 0xff gives 10, which is SQLITE_IOERR.
  switch (sqlite3_errcode(db_) & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

// ---- transactions ----

Result<void> finish_transaction(Connection& conn) {
  auto commit = conn.execute_batch("COMMIT");
  // A COMMIT that fails, for example on SQLITE_BUSY, can leave the transaction open. The ROLLBACK
  // closes it, and its own result is thrown away.
  if (conn.in_transaction()) (void)conn.execute_batch("ROLLBACK");
  return commit;
}

Result<Transaction> Transaction::begin(Connection& conn) {
  if (auto begun = conn.execute_batch("BEGIN DEFERRED"); !begun.ok()) return begun.error();
  return Transaction(conn);
}

Transaction::~Transaction() {
  // The in_transaction check skips the ROLLBACK when the transaction has already ended on the
  // connection.
  if (conn_ && conn_->in_transaction()) (void)conn_->execute_batch("ROLLBACK");
}

Result<void> Transaction::commit() {
  // conn_ is cleared before the COMMIT, so a second commit() or the destructor does nothing, even
  // after a failed COMMIT.
  Connection* conn = std::exchange(conn_, nullptr);
  if (!conn) return CommandError{"the transaction has already ended", ErrorKind::kDatabase};
  return finish_transaction(*conn);
}

}  // namespace morvane::store

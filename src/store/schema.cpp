#include "store/schema.h"

#include <array>
#include <string>

#include "store/cipher.h"

namespace morvane::store {

const std::string_view kSchemaBatch =
    "CREATE TABLE IF NOT EXISTS tx (id INTEGER PRIMARY KEY AUTOINCREMENT,date TEXT NOT NULL,desc TEXT NOT NULL,"
    "category TEXT NOT NULL,amount REAL NOT NULL,type TEXT NOT NULL CHECK(type IN ('in','out')),"
    "account_id INTEGER NOT NULL DEFAULT 1,goal_id INTEGER NOT NULL DEFAULT 0);\n"
    "CREATE INDEX IF NOT EXISTS idx_tx_date ON tx(date);\n"
    "CREATE INDEX IF NOT EXISTS idx_tx_cat ON tx(category);\n"
    "CREATE TABLE IF NOT EXISTS goals (id INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT NOT NULL,target REAL NOT NULL,"
    "current REAL NOT NULL DEFAULT 0,deadline TEXT NOT NULL,category TEXT,skip_months TEXT,"
    "goal_type TEXT NOT NULL DEFAULT 'save',milestones TEXT);\n"
    "CREATE TABLE IF NOT EXISTS snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT,timestamp TEXT NOT NULL,"
    "label TEXT NOT NULL,payload TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS ai_chat (id INTEGER PRIMARY KEY AUTOINCREMENT,timestamp TEXT NOT NULL,"
    "question TEXT NOT NULL,answer TEXT NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS idx_chat_ts ON ai_chat(timestamp);\n"
    "CREATE TABLE IF NOT EXISTS categories (name TEXT PRIMARY KEY,budget_monthly REAL,color TEXT NOT NULL DEFAULT "
    "'');\n"
    "CREATE TABLE IF NOT EXISTS recurrings (id INTEGER PRIMARY KEY AUTOINCREMENT,desc_pattern TEXT NOT NULL,"
    "category TEXT NOT NULL,avg_amount REAL NOT NULL,type TEXT NOT NULL CHECK(type IN ('in','out')),"
    "interval_days INTEGER NOT NULL,last_seen TEXT NOT NULL,next_expected TEXT NOT NULL,"
    "confidence REAL NOT NULL DEFAULT 0.5,active INTEGER NOT NULL DEFAULT 1,account_id INTEGER NOT NULL DEFAULT 1,"
    "paused_until TEXT);\n"
    "CREATE INDEX IF NOT EXISTS idx_rec_active ON recurrings(active);\n"
    "CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "kind TEXT NOT NULL CHECK(kind IN ('note','todo','reminder')),title TEXT NOT NULL,body TEXT NOT NULL DEFAULT '',"
    "done INTEGER NOT NULL DEFAULT 0,due_date TEXT,due_time TEXT,link_tx_id INTEGER,link_category TEXT,"
    "created_at TEXT NOT NULL,updated_at TEXT NOT NULL,remind_minutes INTEGER DEFAULT 0,"
    "remind_dismissed INTEGER DEFAULT 0);\n"
    "CREATE INDEX IF NOT EXISTS idx_notes_kind ON notes(kind);\n"
    "CREATE INDEX IF NOT EXISTS idx_notes_due ON notes(due_date);\n"
    "CREATE TABLE IF NOT EXISTS scenarios (id INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT NOT NULL,"
    "config TEXT NOT NULL,created_at TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT NOT NULL,"
    "bank TEXT NOT NULL DEFAULT '',account_type TEXT NOT NULL DEFAULT 'checking',iban TEXT NOT NULL DEFAULT '',"
    "color TEXT NOT NULL DEFAULT '#4f7cff',is_default INTEGER NOT NULL DEFAULT 0,created_at TEXT NOT NULL DEFAULT "
    "'');\n"
    "CREATE INDEX IF NOT EXISTS idx_accounts_type ON accounts(account_type);\n"
    "CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY,value TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS import_rules (id INTEGER PRIMARY KEY AUTOINCREMENT,match_type TEXT NOT NULL,"
    "match_value TEXT NOT NULL,category TEXT,desc_override TEXT,created_at TEXT NOT NULL DEFAULT (datetime('now')),"
    "used_count INTEGER DEFAULT 1,last_used TEXT NOT NULL DEFAULT (datetime('now')),UNIQUE(match_type, match_value));\n"
    "CREATE TABLE IF NOT EXISTS monthly_budgets (month TEXT PRIMARY KEY,limit_amount REAL NOT NULL,"
    "notes TEXT NOT NULL DEFAULT '');\n";

namespace {

// Numbered as they were added; a database written by an older version lacks some of them.
constexpr std::array<std::string_view, 13> kMigrations = {
    "ALTER TABLE categories ADD COLUMN budget_monthly REAL;",
    "ALTER TABLE notes ADD COLUMN remind_minutes INTEGER DEFAULT 0;",
    "ALTER TABLE notes ADD COLUMN remind_dismissed INTEGER DEFAULT 0;",
    "ALTER TABLE tx ADD COLUMN account_id INTEGER NOT NULL DEFAULT 0;",
    "ALTER TABLE recurrings ADD COLUMN account_id INTEGER NOT NULL DEFAULT 0;",
    "ALTER TABLE categories ADD COLUMN color TEXT NOT NULL DEFAULT '';",
    "ALTER TABLE goals ADD COLUMN category TEXT;",
    "ALTER TABLE goals ADD COLUMN skip_months TEXT;",
    "CREATE TABLE IF NOT EXISTS monthly_budgets (month TEXT PRIMARY KEY, limit_amount REAL NOT NULL, notes TEXT NOT "
    "NULL DEFAULT '');",
    "ALTER TABLE goals ADD COLUMN goal_type TEXT NOT NULL DEFAULT 'save';",
    "ALTER TABLE goals ADD COLUMN milestones TEXT;",
    "ALTER TABLE tx ADD COLUMN goal_id INTEGER NOT NULL DEFAULT 0;",
    "ALTER TABLE recurrings ADD COLUMN paused_until TEXT;",
};

constexpr std::string_view kIndexCategoryTotals =
    "CREATE INDEX IF NOT EXISTS idx_tx_category_totals ON tx(category, type, amount);";

constexpr std::string_view kInsertDefaultAccount =
    "INSERT INTO accounts (name, bank, account_type, color, is_default, created_at) VALUES ('Hauptkonto', '', "
    "'checking', '#4f7cff', 1, datetime('now'))";

// A statement the schema refuses is passed over; a failure to read or write the file is not.
template <class T>
Result<void> unless_storage_failed(Connection& conn, const Result<T>& result) {
  if (result.ok() || !conn.last_failure_was_storage()) return success();
  return result.error();
}

// Runs `statements` in one transaction: on their failure, or the commit's, it is rolled back
// (Transaction's destructor), so the file holds all of it or none. A rollback that fails is left
// for the caller to find: the connection then does not read (schema_upkeep.h).
template <class Statements>
Result<void> all_or_nothing(Connection& conn, Statements&& statements) {
  auto tx = Transaction::begin(conn);
  if (!tx.ok()) return tx.error();
  if (auto ran = statements(); !ran.ok()) return ran;
  return tx->commit();
}

void keep_first(Result<void>& first, Result<void> next) {
  if (first.ok() && !next.ok()) first = std::move(next);
}

Result<void> move_rows_without_account(Connection& conn) {
  for (std::string_view update : {std::string_view("UPDATE tx SET account_id = 1 WHERE account_id = 0"),
                                  std::string_view("UPDATE recurrings SET account_id = 1 WHERE account_id = 0")}) {
    if (auto updated = unless_storage_failed(conn, conn.execute(update)); !updated.ok()) return updated;
  }
  return success();
}

}  // namespace

const std::string_view kIndexUnassignedTx =
    "CREATE INDEX IF NOT EXISTS idx_tx_account_unset ON tx(account_id) WHERE account_id = 0;";

Result<void> run_schema_batch(Connection& conn, std::string_view schema) {
  if (schema == "main") return conn.execute_batch(kSchemaBatch);
  // Every statement names its table or index after "IF NOT EXISTS "; the schema goes before it.
  constexpr std::string_view kMark = "IF NOT EXISTS ";
  std::string batch;
  std::string_view rest = kSchemaBatch;
  for (size_t at; (at = rest.find(kMark)) != std::string_view::npos;) {
    batch.append(rest.substr(0, at + kMark.size())).append(schema).append(".");
    rest.remove_prefix(at + kMark.size());
  }
  batch.append(rest);
  return conn.execute_batch(batch);
}

Result<void> run_migrations(Connection& conn) {
  for (std::string_view step : kMigrations) {
    if (auto migrated = all_or_nothing(conn, [&] { return unless_storage_failed(conn, conn.execute_batch(step)); });
        !migrated.ok()) {
      return migrated;
    }
  }
  return success();
}

Result<void> ensure_default_account(Connection& conn, DefaultAccount mode) {
  // The category list sums every transaction by category and type: with this index it reads the
  // index alone, never the table. Every path that makes or opens a profile database passes here,
  // so a database of an older version gains it at its next unlock.
  Result<void> first =
      all_or_nothing(conn, [&] { return unless_storage_failed(conn, conn.execute_batch(kIndexCategoryTotals)); });
  if (mode == DefaultAccount::kInsertAlways) {
    keep_first(first,
               all_or_nothing(conn, [&] { return unless_storage_failed(conn, conn.execute(kInsertDefaultAccount)); }));
    return first;
  }
  auto moved = all_or_nothing(conn, [&]() -> Result<void> {
    auto count = count_accounts(conn);
    if (auto counted = unless_storage_failed(conn, count); !counted.ok()) return counted;
    if (!count.ok() || *count < 1) {
      if (auto inserted = unless_storage_failed(conn, conn.execute(kInsertDefaultAccount)); !inserted.ok()) {
        return inserted;
      }
    }
    return move_rows_without_account(conn);
  });
  // This runs at every unlock and almost never finds a row: an index of just those rows keeps it
  // from reading the whole table. It cannot be part of the schema batch, which runs before the
  // migration that adds the column to older databases. It is made once the rows are moved, when
  // it is small: while they wait (the move did not fit on the disk) it would hold every one.
  if (moved.ok()) {
    moved = all_or_nothing(conn, [&] { return unless_storage_failed(conn, conn.execute_batch(kIndexUnassignedTx)); });
  }
  keep_first(first, std::move(moved));
  return first;
}

}  // namespace morvane::store

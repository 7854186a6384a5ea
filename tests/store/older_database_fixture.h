// older_database_fixture.h: databases as earlier versions of the program left them, and what the
// commands read of a database's shape and rows, for the tests of the commands that bring such a
// database up to date before they let the user in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/cipher.h"
#include "store/db.h"
#include "store/db_state.h"

namespace morvane::store::testing_files {

// Files of earlier versions, each with a booking, a goal and a recurring payment where it has
// their tables; plain as those versions wrote them, or encrypted as they left them once keyed.
struct OlderFile {
  const char* name;
  const char* sql;
  const char* bookings;  // description, account and goal of each transaction once brought up to date
};
inline constexpr OlderFile kOlderFiles[] = {
    {"first_version_holds_only_transactions",
     "CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, desc TEXT NOT NULL,"
     " category TEXT NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL);"
     "INSERT INTO tx (date, desc, category, amount, type) VALUES ('2024-01-01', 'Miete', 'Wohnen', 800, 'out'),"
     " ('2024-01-02', 'Gehalt', 'Lohn', 2500, 'in');",
     "Miete:1:0 Gehalt:1:0"},
    {"later_version_lacks_columns",
     "CREATE TABLE tx (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT NOT NULL, desc TEXT NOT NULL,"
     " category TEXT NOT NULL, amount REAL NOT NULL, type TEXT NOT NULL);"
     "CREATE TABLE goals (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, target REAL NOT NULL,"
     " current REAL NOT NULL DEFAULT 0, deadline TEXT NOT NULL);"
     "CREATE TABLE recurrings (id INTEGER PRIMARY KEY AUTOINCREMENT, desc_pattern TEXT NOT NULL,"
     " category TEXT NOT NULL, avg_amount REAL NOT NULL, type TEXT NOT NULL, interval_days INTEGER NOT NULL,"
     " last_seen TEXT NOT NULL, next_expected TEXT NOT NULL, confidence REAL NOT NULL DEFAULT 0.5,"
     " active INTEGER NOT NULL DEFAULT 1);"
     "CREATE TABLE categories (name TEXT PRIMARY KEY);"
     "CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, title TEXT NOT NULL,"
     " body TEXT NOT NULL DEFAULT '', done INTEGER NOT NULL DEFAULT 0, due_date TEXT, due_time TEXT,"
     " link_tx_id INTEGER, link_category TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);"
     "CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
     "INSERT INTO tx (date, desc, category, amount, type) VALUES ('2024-01-01', 'Miete', 'Wohnen', 800, 'out');"
     "INSERT INTO goals (name, target, deadline) VALUES ('Urlaub', 1500, '2025-06-30');"
     "INSERT INTO recurrings (desc_pattern, category, avg_amount, type, interval_days, last_seen, next_expected)"
     " VALUES ('Miete', 'Wohnen', 800, 'out', 30, '2024-01-01', '2024-01-31');"
     "INSERT INTO categories VALUES ('Wohnen');"
     "INSERT INTO app_settings VALUES ('theme', 'dunkel');",
     "Miete:1:0"},
};
inline void PrintTo(const OlderFile& f, std::ostream* os) { *os << f.name; }

// A file's tables with their columns, its indexes, and the rows of the tables an older version
// may lack, with what the upkeep gives them (the account's time of creation aside).
inline constexpr const char* kShapeQueries[] = {
    "SELECT group_concat(c, ' ') FROM (SELECT m.name || '.' || p.name AS c FROM sqlite_master m,"
    " pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name <> 'sqlite_sequence' ORDER BY c)",
    "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name)",
};
inline constexpr const char* kRowQueries[] = {
    "SELECT group_concat(r, ' ') FROM (SELECT desc || ':' || account_id || ':' || goal_id AS r FROM tx ORDER BY id)",
    "SELECT group_concat(r, ' ') FROM (SELECT id || ':' || name || ':' || bank || ':' || account_type || ':' ||"
    " color || ':' || is_default AS r FROM accounts ORDER BY id)",
    "SELECT group_concat(r, ' ') FROM (SELECT name || ':' || goal_type || ':' || ifnull(category, '-') || ':' ||"
    " ifnull(skip_months, '-') || ':' || ifnull(milestones, '-') AS r FROM goals ORDER BY id)",
    "SELECT group_concat(r, ' ') FROM (SELECT desc_pattern || ':' || account_id || ':' ||"
    " ifnull(paused_until, '-') AS r FROM recurrings ORDER BY id)",
    "SELECT group_concat(r, ' ') FROM (SELECT name || ':' || ifnull(budget_monthly, '-') || ':' || color AS r"
    " FROM categories ORDER BY name)",
    "SELECT group_concat(r, ' ') FROM (SELECT key || ':' || value AS r FROM app_settings ORDER BY key)",
    "SELECT count(*) FROM notes",
    "SELECT count(*) FROM monthly_budgets",
};

inline std::vector<std::string> answers(Connection& conn, std::span<const char* const> queries) {
  std::vector<std::string> out;
  for (const char* sql : queries) {
    auto row = conn.query_row<std::string>(sql, {}, [](Row& r) { return r.opt_text(0).value_or("(none)"); });
    out.push_back(row.ok() ? *row : "unreadable: " + row.error().text);
  }
  return out;
}

inline std::vector<std::string> answers_on_slot(DbState& state, std::span<const char* const> queries) {
  auto conn = get_conn(state);
  if (!conn.ok()) return {conn.error().text};
  return answers(**conn, queries);
}

// An encrypted database under `password` holding what `file` describes, and nothing else.
inline void make_encrypted_older_db(const std::filesystem::path& path, std::string_view password,
                                    const OlderFile& file) {
  auto conn = open_keyed(path, SecretString(password));
  ASSERT_TRUE(conn.ok()) << conn.error().text;
  ASSERT_TRUE(conn->execute_batch(file.sql).ok());
}

}  // namespace morvane::store::testing_files

/*
 * Stores import rules and lists them as JSON objects. The listing takes the log path before the
 * connection and checks each row's column types before reading it. Failures met while walking the
 * rows are logged, not returned.
 */
#include "finance/import_rules.h"

#include "finance/failure_log.h"

namespace morvane::finance {
namespace {

constexpr const char* kSource = "import_rules_get";

// A NULL column becomes JSON null rather than an empty text.
nlohmann::json text_or_null(store::Row& r, int col) {
  if (r.is_null(col)) return nullptr;
  return r.text(col);
}

// Checked before any typed read, so a row of wrong types is counted and skipped instead of ending
// the walk; only columns 3 and 4 may be NULL.
bool readable(const store::Row& r) {
  return r.is_integer(0) && r.is_text(1) && r.is_text(2) && (r.is_null(3) || r.is_text(3)) &&
         (r.is_null(4) || r.is_text(4)) && r.is_integer(5);
}

}  // namespace

Result<std::vector<nlohmann::json>> import_rules_get(store::DbState& state) {
  auto db_path = log_path_of(state);
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();
  auto stmt = (*conn)->prepare(
      "SELECT id, match_type, match_value, category, desc_override, used_count FROM import_rules ORDER BY used_count "
      "DESC");
  if (!stmt.ok()) return stmt.error();
  std::vector<nlohmann::json> rules;
  size_t passed_over = 0;
  auto walked = stmt->for_each_row({}, [&](store::Row& r) {
    if (!readable(r)) {
      ++passed_over;
      return;
    }
    rules.push_back(nlohmann::json{{"category", text_or_null(r, 3)},
                                   {"descOverride", text_or_null(r, 4)},
                                   {"id", r.i64(0)},
                                   {"matchType", r.text(1)},
                                   {"matchValue", r.text(2)},
                                   {"usedCount", r.i64(5)}});
  });
  // The rules read before the failing step are still returned.
  if (!walked.ok()) log_hidden_failure(db_path, kSource, walked.error());
  if (passed_over > 0)
    log_hidden_failure(db_path, kSource, CommandError{std::to_string(passed_over) + " unreadable rules passed over"});
  return rules;
}

Result<bool> import_rules_upsert(store::Connection& conn, std::string match_type, std::string match_value,
                                 std::optional<std::string> category, std::optional<std::string> desc_override) {
  // ON CONFLICT needs a unique constraint on (match_type, match_value). A repeat of a pair raises
  // used_count and last_used on the existing row instead of adding a new row.
  auto written = conn.execute(
      "INSERT INTO import_rules (match_type, match_value, category, desc_override, last_used)\n"
      "VALUES (?1, ?2, ?3, ?4, datetime('now'))\n"
      "ON CONFLICT(match_type, match_value) DO UPDATE SET\n"
      "category = COALESCE(?3, category),\n"
      "desc_override = COALESCE(?4, desc_override),\n"
      "used_count = used_count + 1,\n"
      "last_used = datetime('now')",
      {match_type, match_value, category, desc_override});
  if (!written.ok()) return written.error();
  // Only ever true; a failure comes back as the error instead.
  return true;
}

Result<bool> import_rules_delete(store::Connection& conn, int64_t id) {
  auto deleted = conn.execute("DELETE FROM import_rules WHERE id = ?1", {id});
  if (!deleted.ok()) return deleted.error();
  return true;
}

}  // namespace morvane::finance

/*
 * Category commands that change the `categories` rows and the `category` text of transactions
 * together. Each change of more than one statement begins a `Transaction` and commits it only
 * after every step has succeeded, so returning early leaves the step uncommitted.
 * `move_transactions` is the shared step of rename, merge and delete, and its row count is what
 * they return. `categories_list` makes three reads and passes them to `merge_category_stats`.
 */
#include "finance/categories.h"

#include <utility>

#include "base/unicode_space.h"
#include "finance/category_stats.h"

namespace morvane::finance {
namespace {

constexpr const char* kFallbackCategory = "Sonstiges";

// `to` comes first to match the order of the statement's parameters. The result is the number of
// rows changed.
Result<int64_t> move_transactions(store::Connection& conn, const std::string& to, const std::string& from) {
  return conn.execute("UPDATE tx SET category = ?1 WHERE category = ?2", {to, from});
}

}  // namespace

// The columns are in the order the reader in `categories_list` expects. A type other than "in" or
// "out" adds to the count but to neither sum.
const char* const kCategoryStatsSql =
    "SELECT category,\n"
    "COUNT(*) as cnt,\n"
    "COALESCE(SUM(CASE WHEN type='in' THEN amount ELSE 0 END), 0) as sum_in,\n"
    "COALESCE(SUM(CASE WHEN type='out' THEN amount ELSE 0 END), 0) as sum_out\n"
    "FROM tx\n"
    "GROUP BY category";

Result<std::vector<CategoryStat>> categories_list(store::Connection& conn) {
  auto grouped = conn.query<CategoryStat>(kCategoryStatsSql, {}, [](store::Row& r) {
    // The colour is left empty here and filled in by `merge_category_stats` from the third read.
    return CategoryStat{r.text(0), r.i64(1), r.f64(2), r.f64(3), std::string()};
  });
  if (!grouped.ok()) return grouped.error();
  auto names = conn.query<std::string>("SELECT name FROM categories", {}, [](store::Row& r) { return r.text(0); });
  if (!names.ok()) return names.error();
  // Rows with an empty colour are left out, so their entries keep the empty colour.
  auto colors = conn.query<std::pair<std::string, std::string>>(
      "SELECT name, color FROM categories WHERE color != ''", {},
      [](store::Row& r) { return std::pair<std::string, std::string>(r.text(0), r.text(1)); });
  if (!colors.ok()) return colors.error();
  return merge_category_stats(std::move(*grouped), *names, *colors);
}

Result<void> categories_add(store::DbState& state, std::string name) {
  std::string trimmed(trim_unicode_space(name));
  if (trimmed.empty()) return CommandError{"Name darf nicht leer sein."};
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();
  auto inserted =
      (*conn)->execute("INSERT OR IGNORE INTO categories (name, budget_monthly) VALUES (?1, NULL)", {trimmed});
  if (!inserted.ok()) return inserted.error();
  return success();
}

Result<int64_t> categories_rename(store::DbState& state, std::string old_name, std::string new_name) {
  // Only the new name is trimmed. `old_name` must match the stored text byte for byte.
  std::string trimmed(trim_unicode_space(new_name));
  if (trimmed.empty()) return CommandError{"Neuer Name darf nicht leer sein."};
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();
  auto transaction = store::Transaction::begin(**conn);
  if (!transaction.ok()) return transaction.error();
  auto moved = move_transactions(**conn, trimmed, old_name);
  if (!moved.ok()) return moved.error();
  // When the change would break a constraint, OR IGNORE skips it instead of failing the statement,
  // which leaves the old row in place.
  auto renamed = (*conn)->execute("UPDATE OR IGNORE categories SET name = ?1 WHERE name = ?2", {trimmed, old_name});
  if (!renamed.ok()) return renamed.error();
  // When a row of the new name existed, the old row is still there: merging drops it. Its
  // failure leaves only an unused row behind, so it does not fail the rename.
  if (trimmed != old_name) (void)(*conn)->execute("DELETE FROM categories WHERE name = ?1", {old_name});
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  // The count covers transactions only. A row renamed while no transaction uses the old name
  // returns 0.
  return *moved;
}

Result<int64_t> categories_merge(store::DbState& state, std::string source, std::string target) {
  // With equal names, the move would change nothing and the following delete would drop the row
  // itself.
  if (source == target) return CommandError{"Quelle und Ziel sind identisch."};
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();
  auto transaction = store::Transaction::begin(**conn);
  if (!transaction.ok()) return transaction.error();
  auto moved = move_transactions(**conn, target, source);
  if (!moved.ok()) return moved.error();
  (void)(*conn)->execute("DELETE FROM categories WHERE name = ?1", {source});  // as in the rename
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  return *moved;
}

Result<int64_t> categories_delete(store::Connection& conn, std::string name, std::string fallback) {
  // Only the test uses the trimmed text. An all-space fallback becomes "Sonstiges", while " Food "
  // is used as is, spaces included.
  std::string to = trim_unicode_space(fallback).empty() ? std::string(kFallbackCategory) : fallback;
  auto transaction = store::Transaction::begin(conn);
  if (!transaction.ok()) return transaction.error();
  auto moved = move_transactions(conn, to, name);
  if (!moved.ok()) return moved.error();
  // Unlike in rename and merge, a failed delete here fails the command and leaves the moves
  // uncommitted.
  auto deleted = conn.execute("DELETE FROM categories WHERE name = ?1", {name});
  if (!deleted.ok()) return deleted.error();
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  return *moved;
}

Result<void> categories_set_color(store::Connection& conn, std::string name, std::string color) {
  auto transaction = store::Transaction::begin(conn);
  if (!transaction.ok()) return transaction.error();
  // The insert and the update run together, so an unknown name gets its row and its colour in a
  // single commit.
  auto inserted = conn.execute("INSERT OR IGNORE INTO categories (name) VALUES (?1)", {name});
  if (!inserted.ok()) return inserted.error();
  auto changed = conn.execute("UPDATE categories SET color = ?1 WHERE name = ?2", {color, name});
  if (!changed.ok()) return changed.error();
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  return success();
}

}  // namespace morvane::finance

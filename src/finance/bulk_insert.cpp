/*
 * Brings reviewed statement rows into `tx` and checks them for duplicates first. `bulk_insert_tx`
 * tests every element against the import checks before it opens a database transaction. It then
 * inserts the elements that passed in list order and packs them, with their new ids, into the
 * front of the same vector. `check_duplicates` turns each JSON item into a duplicate key. It
 * counts the matching stored rows once per distinct key and shares that count among all later
 * items with the same key. Both functions take their connection from the same `DbState`.
 */
#include "finance/bulk_insert.h"

#include <unordered_map>

#include "finance/duplicate_key.h"
#include "finance/failure_log.h"
#include "finance/import_checks.h"
#include "store/log.h"

namespace morvane::finance {
namespace {

constexpr const char* kBulkSource = "bulk_insert_tx";

struct DuplicateCounts {
  int64_t stored = 0;
  int64_t seen = 0;
};

}  // namespace

Result<std::vector<Tx>> bulk_insert_tx(store::DbState& state, std::vector<Tx> list) {
  auto path = state.db_path.lock();
  if (!path.ok()) return path.error();
  const std::filesystem::path& db_path = **path;
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();

  // The checks run first so that a list where nothing passes is refused before any transaction is
  // opened. An empty list skips the refusal, commits an empty transaction and returns an empty
  // list.
  std::vector<bool> passes(list.size());
  size_t accepted = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    passes[i] = passes_import_checks(list[i]);
    if (passes[i]) {
      ++accepted;
    } else {
      store::log_write(db_path, "ERROR", kBulkSource, skipped_tx_log_text(list[i]));
    }
  }
  const size_t total = list.size();
  if (accepted == 0 && total > 0) return CommandError{"all_items_invalid"};

  auto transaction = store::Transaction::begin(**conn);
  if (!transaction.ok()) return transaction.error();
  auto insert =
      (*conn)->prepare("INSERT INTO tx (date,desc,category,amount,type,account_id) VALUES (?1,?2,?3,?4,?5,?6)");
  if (!insert.ok()) return insert.error();
  // The reply is the accepted elements themselves, each with its new id, moved to the front.
  size_t stored = 0;
  for (size_t i = 0; i < total; ++i) {
    if (!passes[i]) continue;
    Tx& tx = list[i];
    const store::SqlValue params[] = {tx.date, tx.desc, tx.category, tx.amount, tx.type, tx.account_id};
    if (auto inserted = insert->execute(params); !inserted.ok()) return inserted.error();  // rolls back
    tx.id = (*conn)->last_insert_rowid();
    // `stored` never exceeds `i`, so each move goes to an earlier slot or to the same one. For
    // example, with passes [false, true, true], element 1 moves to slot 0 and element 2 to slot 1,
    // and the resize keeps two.
    if (stored != i) list[stored] = std::move(tx);
    ++stored;
  }
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  list.resize(stored);

  // Example: five elements with three stored logs the values (3, 5, 2).
  if (total > stored)
    store::log_write(db_path, "INFO", kBulkSource, import_summary_log_text(stored, total, total - stored));
  return list;
}

Result<std::vector<bool>> check_duplicates(store::DbState& state, std::vector<nlohmann::json> items,
                                           std::optional<int64_t> account_id) {
  auto db_path = log_path_of(state);
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();

  // Holds one entry per distinct key. Items after the first with that key reuse the stored count
  // and advance its `seen`.
  std::unordered_map<DuplicateKey, DuplicateCounts, DuplicateKeyHash> counts;
  bool failure_logged = false;
  std::vector<bool> duplicates;
  duplicates.reserve(items.size());
  for (const nlohmann::json& item : items) {
    DuplicateItem read = read_duplicate_item(item);
    auto [it, is_new] = counts.try_emplace(read.key);
    DuplicateCounts& c = it->second;
    if (is_new) {
      // The amount is matched within 0.01 on the absolute value, not on the cents of the key. An
      // empty type matches any type, and a null account matches any account.
      auto stored = (*conn)->query_row<int64_t>(
          "SELECT COUNT(*) FROM tx WHERE date = ?1 AND ABS(amount - ?2) < 0.01 AND SUBSTR(desc, 1, 30) = ?3 AND "
          "(?4 = '' OR type = ?4) AND (?5 IS NULL OR account_id = ?5)",
          {read.key.date, read.abs_amount, read.key.excerpt, read.key.type, account_id},
          [](store::Row& r) { return r.i64(0); });
      if (stored.ok()) {
        c.stored = *stored;
      } else if (!failure_logged) {  // one line per call, not one per item
        log_hidden_failure(db_path, "check_duplicates", stored.error());
        failure_logged = true;
      }
    }
    // Example: with two stored matches, three equal items give true, true, false. After a failed
    // count `stored` stays 0, so no item with that key is a duplicate.
    bool duplicate = c.seen < c.stored;
    if (duplicate) ++c.seen;
    duplicates.push_back(duplicate);
  }
  return duplicates;
}

}  // namespace morvane::finance

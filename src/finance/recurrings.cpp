/*
 * Stores the recurrings table and runs detection over recent transactions. Every stored record
 * goes in through one insert statement whose eleven parameters follow the column order of
 * kInsertSql. Add stamps a single record, save replaces the whole table inside a transaction, and
 * toggle, update and delete each run one statement keyed by id. Detection streams the window's
 * transactions in date order into a RecurringDetector and returns its candidates without storing
 * any of them.
 */
#include "finance/recurrings.h"

#include "finance/dates.h"
#include "finance/recurring_detect.h"
#include "store/clock.h"

namespace morvane::finance {
namespace {

// The ?1 to ?11 positions match the order of the params array in insert, so adding a column means
// changing both together.
constexpr const char* kInsertSql =
    "INSERT INTO recurrings (desc_pattern, category, avg_amount, type, interval_days, last_seen, next_expected, "
    "confidence, active, account_id, paused_until)\n"
    "         VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)";

Result<int64_t> insert(store::Statement& stmt, const Recurring& r) {
  // The parameters are bound by position and the record's id is not among them, so the database
  // always assigns a fresh id.
  const store::SqlValue params[] = {r.desc_pattern,  r.category,   r.avg_amount,    r.type,
                                    r.interval_days, r.last_seen,  r.next_expected, r.confidence,
                                    r.active,        r.account_id, r.paused_until};
  return stmt.execute(params);
}

}  // namespace

Result<QueryRows<Recurring>> recurrings_get_all(store::Connection& conn) {
  auto rows = conn.prepare(
      "SELECT id, desc_pattern, category, avg_amount, type, interval_days, last_seen, next_expected, confidence, "
      "active, account_id, paused_until\n"
      "         FROM recurrings ORDER BY confidence DESC");
  if (!rows.ok()) return rows.error();
  return QueryRows<Recurring>(std::move(*rows), [](store::Row& r, Recurring& out) {
    out = Recurring{r.i64(0),  r.text(1), r.text(2), r.f64(3),      r.text(4), r.i32(5),
                    r.text(6), r.text(7), r.f64(8),  r.i32(9) != 0, r.i64(10), r.opt_text(11)};
  });
}

Result<Recurring> recurrings_add(store::Connection& conn, Recurring recurring) {
  // Only the empty text is replaced. next_expected is then derived from the date that may just
  // have been filled, so interval 30 with an empty last_seen gives today's date plus 30 days.
  if (recurring.last_seen.empty()) recurring.last_seen = utc_date(store::clock_now());
  if (recurring.next_expected.empty())
    recurring.next_expected = add_days_to_date(recurring.last_seen, recurring.interval_days);
  // Whatever confidence and active state the caller sent is overwritten here.
  recurring.confidence = 1.0;
  recurring.active = true;
  auto stmt = conn.prepare(kInsertSql);
  if (!stmt.ok()) return stmt.error();
  if (auto inserted = insert(*stmt, recurring); !inserted.ok()) return inserted.error();
  recurring.id = conn.last_insert_rowid();
  return recurring;
}

Result<std::vector<Recurring>> recurrings_save(store::Connection& conn, std::vector<Recurring> list) {
  auto transaction = store::Transaction::begin(conn);
  if (!transaction.ok()) return transaction.error();
  // The delete runs inside the transaction, so a failing insert below does not leave an empty
  // table behind.
  if (auto emptied = conn.execute("DELETE FROM recurrings"); !emptied.ok()) return emptied.error();
  auto stmt = conn.prepare(kInsertSql);
  if (!stmt.ok()) return stmt.error();
  for (Recurring& r : list) {
    if (auto inserted = insert(*stmt, r); !inserted.ok()) return inserted.error();  // rolls back
    // The new ids are written into the moved-in list, so the reply carries them in the order the
    // caller gave.
    r.id = conn.last_insert_rowid();
  }
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  return list;
}

Result<void> recurrings_toggle(store::Connection& conn, int64_t id, bool active) {
  auto changed = conn.execute("UPDATE recurrings SET active=?1 WHERE id=?2", {active, id});
  if (!changed.ok()) return changed.error();
  return success();
}

Result<void> recurrings_update(store::Connection& conn, int64_t id, Recurring r) {
  auto changed = conn.execute(
      "UPDATE recurrings SET desc_pattern=?1, category=?2, avg_amount=?3, type=?4, interval_days=?5, "
      "next_expected=?6, paused_until=?7 WHERE id=?8",
      {r.desc_pattern, r.category, r.avg_amount, r.type, r.interval_days, r.next_expected, r.paused_until, id});
  if (!changed.ok()) return changed.error();
  return success();
}

Result<void> recurrings_delete(store::Connection& conn, int64_t id) {
  auto deleted = conn.execute("DELETE FROM recurrings WHERE id=?1", {id});
  if (!deleted.ok()) return deleted.error();
  return success();
}

Result<std::vector<Recurring>> recurrings_detect(store::Connection& conn) {
  auto rows =
      conn.prepare("SELECT date, desc, category, amount, type, account_id FROM tx WHERE date >= ?1 ORDER BY date ASC");
  if (!rows.ok()) return rows.error();
  // The start date is bound as ?1, so only rows dated on or after it are read.
  const std::string since = detection_window_start(store::clock_now());
  const store::SqlValue params[] = {since};
  // Rows go into their groups as the query yields them; a row that does not read fails the
  // command before any candidate is made.
  RecurringDetector detector;
  // One row object is reused for every callback, and add reads it only for the length of the call.
  DetectRow row;
  auto read = rows->for_each_row(params, [&](store::Row& r) {
    row = DetectRow{r.text(0), r.text(1), r.text(2), r.f64(3), r.text(4), r.i64(5)};
    if (!r.error()) detector.add(row);
  });
  if (!read.ok()) return read.error();
  return detector.candidates();
}

}  // namespace morvane::finance

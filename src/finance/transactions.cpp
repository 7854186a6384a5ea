/*
 * Reads and writes rows of the tx table with one statement per call. read_tx_row is the single
 * column mapping, used by get_all_tx directly and by tx_from_row, which snapshots.cpp also uses.
 */
#include "finance/transactions.h"

#include <string>

namespace morvane::finance {

void read_tx_row(store::Row& r, Tx& tx) {
  tx.id = r.i64(0);
  tx.date = r.text(1);
  tx.desc = r.text(2);
  tx.category = r.text(3);
  tx.amount = r.f64(4);
  tx.type = r.text(5);
  tx.account_id = r.i64(6);
  // A NULL goal_id reads as 0, which the snapshot mapping treats as no goal.
  tx.goal_id = r.opt_i64(7).value_or(0);
}

Tx tx_from_row(store::Row& r) {
  Tx tx;
  read_tx_row(r, tx);
  return tx;
}

Result<QueryRows<Tx>> get_all_tx(store::Connection& conn) {
  // The count only sizes the reply's text; the list is whatever the query yields.
  auto count = conn.query_row<int64_t>("SELECT count(*) FROM tx", {}, [](store::Row& r) { return r.i64(0); });
  auto rows = conn.prepare("SELECT id,date,desc,category,amount,type,account_id,goal_id FROM tx ORDER BY date DESC");
  if (!rows.ok()) return rows.error();
  std::optional<size_t> expected;
  // A failed or negative count only leaves expected empty and never fails the command.
  if (count.ok() && *count >= 0) expected = static_cast<size_t>(*count);
  return QueryRows<Tx>(std::move(*rows), read_tx_row, expected);
}

Result<Tx> add_tx(store::Connection& conn, Tx tx) {
  auto inserted =
      conn.execute("INSERT INTO tx (date,desc,category,amount,type,account_id,goal_id) VALUES (?1,?2,?3,?4,?5,?6,?7)",
                   {tx.date, tx.desc, tx.category, tx.amount, tx.type, tx.account_id, tx.goal_id});
  if (!inserted.ok()) return inserted.error();
  tx.id = conn.last_insert_rowid();
  return tx;
}

Result<Tx> update_tx(store::Connection& conn, Tx tx) {
  auto changed = conn.execute(
      "UPDATE tx SET date=?1, desc=?2, category=?3, amount=?4, type=?5, account_id=?6, goal_id=?7 WHERE id=?8",
      {tx.date, tx.desc, tx.category, tx.amount, tx.type, tx.account_id, tx.goal_id, tx.id});
  if (!changed.ok()) return changed.error();
  // The execute result is the number of rows changed, so 0 means no row has tx.id; for id 42 the
  // message is "Keine Transaktion mit ID 42 gefunden."
  if (*changed == 0) return CommandError{"Keine Transaktion mit ID " + std::to_string(tx.id) + " gefunden."};
  return tx;
}

Result<void> delete_tx(store::Connection& conn, int64_t id) {
  // Unlike update_tx, deleting an id that has no row succeeds with nothing changed.
  auto deleted = conn.execute("DELETE FROM tx WHERE id=?1", {id});
  if (!deleted.ok()) return deleted.error();
  return success();
}

Result<void> tx_set_goal(store::Connection& conn, int64_t tx_id, int64_t goal_id) {
  // The goal_id is written as given, 0 included, and a tx_id with no row changes nothing but still
  // succeeds.
  auto changed = conn.execute("UPDATE tx SET goal_id = ?1 WHERE id = ?2", {goal_id, tx_id});
  if (!changed.ok()) return changed.error();
  return success();
}

}  // namespace morvane::finance

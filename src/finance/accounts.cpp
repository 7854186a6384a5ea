/*
 * Keeps the accounts table through a Connection the caller already holds, and each function
 * returns either its result or the first failing statement's error. accounts_update and
 * accounts_delete run several statements inside one store::Transaction and commit only as their
 * last step, so an early return never reaches the commit.
 */
#include "finance/accounts.h"

#include "store/clock.h"

namespace morvane::finance {

Result<std::vector<Account>> accounts_list(store::Connection& conn) {
  return conn.query<Account>(
      "SELECT id, name, bank, account_type, iban, color, is_default, created_at FROM accounts ORDER BY is_default "
      "DESC, name ASC",
      {}, [](store::Row& r) {
        // The indices follow the SELECT's column order, so changing either means changing both.
        return Account{r.i64(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.i64(6) == 1, r.text(7)};
      });
}

Result<Account> accounts_add(store::Connection& conn, Account account) {
  // Formatted once so that the stored text and the returned `created_at` are identical.
  std::string created_at = store::format_local(store::clock_now(), "%Y-%m-%dT%H:%M:%S");
  auto inserted = conn.execute(
      "INSERT INTO accounts (name, bank, account_type, iban, color, is_default, created_at) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7)",
      {account.name, account.bank, account.account_type, account.iban, account.color, account.is_default, created_at});
  if (!inserted.ok()) return inserted.error();
  // Read straight after the insert on the same connection, before anything else can insert and
  // change the last row id.
  account.id = conn.last_insert_rowid();
  account.created_at = std::move(created_at);
  return account;
}

Result<Account> accounts_update(store::Connection& conn, Account account) {
  auto transaction = store::Transaction::begin(conn);
  if (!transaction.ok()) return transaction.error();
  auto changed = conn.execute(
      "UPDATE accounts SET name=?1, bank=?2, account_type=?3, iban=?4, color=?5, is_default=?6 WHERE id=?7",
      {account.name, account.bank, account.account_type, account.iban, account.color, account.is_default, account.id});
  if (!changed.ok()) return changed.error();
  // Clearing after an update that found no row would leave no default account at all.
  if (account.is_default && *changed > 0) {
    auto cleared = conn.execute("UPDATE accounts SET is_default = 0 WHERE id != ?1", {account.id});
    if (!cleared.ok()) return cleared.error();
  }
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  return account;
}

Result<void> accounts_delete(store::Connection& conn, int64_t id, int64_t move_to_id) {
  // Deleting an account into itself would leave its transactions naming an account that is gone.
  if (id == move_to_id) return CommandError{kSameTargetAccountText};
  auto transaction = store::Transaction::begin(conn);
  if (!transaction.ok()) return transaction.error();
  auto target = conn.query_row<int64_t>("SELECT COUNT(*) FROM accounts WHERE id = ?1", {move_to_id},
                                        [](store::Row& r) { return r.i64(0); });
  // A failed count is answered the same as a missing target. For a move_to_id of 9 with no such
  // row, the count is 0 and the command is refused before any transaction is moved.
  if (!target.ok() || *target <= 0) return CommandError{kMissingTargetAccountText};
  // Moving comes before deleting, so no transaction is left pointing at the removed id. Deleting
  // an id that does not exist moves and deletes nothing and still succeeds.
  auto moved = conn.execute("UPDATE tx SET account_id = ?1 WHERE account_id = ?2", {move_to_id, id});
  if (!moved.ok()) return moved.error();
  auto deleted = conn.execute("DELETE FROM accounts WHERE id = ?1", {id});
  if (!deleted.ok()) return deleted.error();
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  return success();
}

}  // namespace morvane::finance

/*
 * Captures all transactions and goals as one JSON payload per snapshot row. Listing decodes every
 * payload. A restore rewrites both tables inside a single transaction. Goals are inserted before
 * transactions so that RestoreGoals can translate each transaction's captured goal id, and
 * RestoreAccounts, built from the accounts read inside that same transaction, redirects
 * transactions whose account no longer exists.
 */
#include "finance/snapshots.h"

#include "finance/goals.h"
#include "finance/snapshot_mapping.h"
#include "finance/transactions.h"
#include "json/record_text.h"
#include "json/value_writer.h"
#include "store/clock.h"

namespace morvane::finance {
namespace {

Result<SnapPayload> read_payload(const std::string& text) {
  auto payload = json::read_stored<SnapPayload>(text);
  // Converts the JSON reader's error into the command error that callers return.
  if (!payload.ok()) return json::json_command_error(payload.error());
  return std::move(*payload);
}

Result<RestoreAccounts> restore_accounts(store::Connection& conn) {
  // Defaults sort first and ties go by name, so RestoreAccounts picks the alphabetically first
  // default account.
  auto accounts = conn.query<AccountRef>("SELECT id, is_default FROM accounts ORDER BY is_default DESC, name ASC", {},
                                         [](store::Row& r) {
                                           return AccountRef{r.i64(0), r.i64(1) == 1};
                                         });
  if (!accounts.ok()) return accounts.error();
  return RestoreAccounts(*accounts);
}

}  // namespace

Result<Snapshot> create_snapshot(store::Connection& conn, std::optional<std::string> label) {
  // There is no ORDER BY, so the captured lists keep whatever order the database yields.
  auto txs = conn.query<Tx>("SELECT id,date,desc,category,amount,type,account_id,goal_id FROM tx", {}, tx_from_row);
  if (!txs.ok()) return txs.error();
  auto goals = conn.query<Goal>(
      "SELECT id,name,target,current,deadline,category,skip_months,goal_type,milestones FROM goals", {}, goal_from_row);
  if (!goals.ok()) return goals.error();
  // The id stays 0 until the insert below, and one clock reading is both stored and returned.
  Snapshot snapshot{0, store::rfc3339_utc(store::clock_now()), label.value_or(default_snapshot_label()),
                    std::move(*txs), std::move(*goals)};
  // The payload serialises the same vectors the reply returns, so the stored copy and the reply
  // agree.
  std::string payload = json::json_text(SnapPayload{snapshot.tx, snapshot.goals});
  auto inserted = conn.execute("INSERT INTO snapshots (timestamp,label,payload) VALUES (?1,?2,?3)",
                               {snapshot.timestamp, snapshot.label, payload});
  if (!inserted.ok()) return inserted.error();
  snapshot.id = conn.last_insert_rowid();
  return snapshot;
}

Result<std::vector<Snapshot>> get_all_snapshots(store::Connection& conn) {
  struct Stored {
    int64_t id;
    std::string timestamp;
    std::string label;
    std::string payload;
  };
  auto rows =
      conn.query<Stored>("SELECT id,timestamp,label,payload FROM snapshots ORDER BY id DESC", {}, [](store::Row& r) {
        return Stored{r.i64(0), r.text(1), r.text(2), r.text(3)};
      });
  if (!rows.ok()) return rows.error();
  std::vector<Snapshot> snapshots;
  snapshots.reserve(rows->size());
  for (Stored& row : *rows) {
    auto payload = read_payload(row.payload);
    if (!payload.ok()) return payload.error();
    snapshots.push_back(Snapshot{row.id, std::move(row.timestamp), std::move(row.label), std::move(payload->tx),
                                 std::move(payload->goals)});
  }
  return snapshots;
}

Result<void> restore_snapshot(store::Connection& conn, int64_t id) {
  // query_row fails for an unknown id, and the payload is parsed before the transaction begins, so
  // either failure leaves the tables untouched.
  auto text = conn.query_row<std::string>("SELECT payload FROM snapshots WHERE id=?1", {id},
                                          [](store::Row& r) { return r.text(0); });
  if (!text.ok()) return text.error();
  auto payload = read_payload(*text);
  if (!payload.ok()) return payload.error();

  auto transaction = store::Transaction::begin(conn);
  if (!transaction.ok()) return transaction.error();
  // The accounts are read after the transaction begins, so the fallback reflects the same state
  // the inserts will see.
  auto accounts = restore_accounts(conn);
  if (!accounts.ok()) return accounts.error();
  // Only tx and goals are emptied; accounts stay, which is why captured account ids are checked
  // against the current ones.
  if (auto emptied = conn.execute_batch("DELETE FROM tx; DELETE FROM goals;"); !emptied.ok()) return emptied.error();

  // Goals first, so that each transaction can name its goal's new id.
  auto insert_goal = conn.prepare(
      "INSERT INTO goals (name,target,current,deadline,category,skip_months,goal_type,milestones) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8)");
  if (!insert_goal.ok()) return insert_goal.error();
  RestoreGoals goals;
  for (const Goal& g : payload->goals) {
    const store::SqlValue params[] = {g.name,     g.target,      g.current,   g.deadline,
                                      g.category, g.skip_months, g.goal_type, g.milestones};
    if (auto inserted = insert_goal->execute(params); !inserted.ok()) return inserted.error();
    // Each goal's captured id is paired with the rowid just assigned, and a goal captured with id
    // 0 gets no mapping.
    goals.add(g.id, conn.last_insert_rowid());
  }
  auto insert_tx =
      conn.prepare("INSERT INTO tx (date,desc,category,amount,type,account_id,goal_id) VALUES (?1,?2,?3,?4,?5,?6,?7)");
  if (!insert_tx.ok()) return insert_tx.error();
  for (const Tx& t : payload->tx) {
    const store::SqlValue params[] = {
        t.date, t.desc, t.category, t.amount, t.type, accounts->account_for(t.account_id), goals.goal_for(t.goal_id)};
    if (auto inserted = insert_tx->execute(params); !inserted.ok()) return inserted.error();
  }
  // The emptied and refilled tables are kept only if the commit succeeds.
  if (auto committed = transaction->commit(); !committed.ok()) return committed.error();
  return success();
}

}  // namespace morvane::finance

// transactions.h: the transaction commands. Every body here runs one statement on the open
// connection (the wrapper takes it through get_conn) and returns the database's own error text.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "finance/query_rows.h"
#include "finance/records.h"
#include "store/db.h"

namespace morvane::finance {

// Columns id, date, desc, category, amount, type, account_id, goal_id (NULL read as 0).
Tx tx_from_row(store::Row& row);
void read_tx_row(store::Row& row, Tx& tx);

// Newest date first; equal dates in the order the database yields them. The rows are read as the
// reply is written.
Result<QueryRows<Tx>> get_all_tx(store::Connection& conn);
// The argument with the new row's id; its own id is not used.
Result<Tx> add_tx(store::Connection& conn, Tx tx);
// The argument unchanged, or "Keine Transaktion mit ID {id} gefunden." when no row has its id.
Result<Tx> update_tx(store::Connection& conn, Tx tx);
Result<void> delete_tx(store::Connection& conn, int64_t id);
Result<void> tx_set_goal(store::Connection& conn, int64_t tx_id, int64_t goal_id);

}  // namespace morvane::finance

// snapshots.h: stored copies of all transactions and goals, with a label. A snapshot keeps every
// field of both (a transaction's account and goal, a goal's type and milestones); a restore
// replaces both tables by the copy in one transaction, carrying each goal link over to the goal's
// new id and sending transactions of accounts that are gone to the default account
// (snapshot_mapping.h). Payloads written before the snapshot kept these fields read with the
// fields' defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "finance/records.h"
#include "store/db.h"

namespace morvane::finance {

// Labelled "manual" without a label; an empty label stays empty.
Result<Snapshot> create_snapshot(store::Connection& conn, std::optional<std::string> label);
// Newest first; one payload that does not read fails the whole list with the reader's text.
Result<std::vector<Snapshot>> get_all_snapshots(store::Connection& conn);
// "Query returned no rows" for an id without a snapshot; nothing changes on any failure.
Result<void> restore_snapshot(store::Connection& conn, int64_t id);

}  // namespace morvane::finance

// bulk_insert.h: bringing reviewed statement rows into the transactions: the duplicate check the
// front end runs first, and the insertion of a whole list in one database transaction.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "base/result.h"
#include "finance/records.h"
#include "store/db_state.h"

namespace morvane::finance {

// Stores every element that passes the import checks (import_checks.h), all of them or none, in
// list order; each rejected element gets an ERROR log line, and a summary INFO line follows a
// commit that passed any over. Holds db_path (for the log) and then the connection to the end.
// "all_items_invalid" when the list is not empty and nothing passes. The reply keeps each
// element's own account and goal; the stored row takes the goal column's default.
Result<std::vector<Tx>> bulk_insert_tx(store::DbState& state, std::vector<Tx> list);

// One boolean per item: of the items that share a duplicate key (duplicate_key.h), the first N
// are duplicates, N being the number of stored transactions that match the first of them. A
// failing count counts as 0 and is logged.
Result<std::vector<bool>> check_duplicates(store::DbState& state, std::vector<nlohmann::json> items,
                                           std::optional<int64_t> account_id);

}  // namespace morvane::finance

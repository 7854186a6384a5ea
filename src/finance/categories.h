// categories.h: the category commands. A category lives as a row of `categories` and as the
// category text of transactions; no foreign key joins them, so the commands keep both in step.
// Every change of more than one statement runs in one transaction: a failure leaves nothing half
// done. Names compare byte for byte. The three name checks come before the connection is taken,
// so they answer even while the database is locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "finance/records.h"
#include "store/db_state.h"

namespace morvane::finance {

// The figures of every category named by a transaction, summed from the index of categories,
// types and amounts (the schema's ensure step) without reading the table.
extern const char* const kCategoryStatsSql;
// Every category of a transaction and every row name, by count, then by name (category_stats.h).
Result<std::vector<CategoryStat>> categories_list(store::Connection& conn);
// The name trimmed of white space; an existing name is left as it is.
Result<void> categories_add(store::DbState& state, std::string name);
// Returns the number of transactions moved to the trimmed new name. Renaming onto an existing row
// merges into it: that row keeps its budget and colour.
Result<int64_t> categories_rename(store::DbState& state, std::string old_name, std::string new_name);
// Returns the number of transactions moved; the source row goes, the target row is not made.
Result<int64_t> categories_merge(store::DbState& state, std::string source, std::string target);
// Moves the transactions to `fallback` (untrimmed), or to "Sonstiges" when it is blank, and
// deletes the row. Returns the number moved.
Result<int64_t> categories_delete(store::Connection& conn, std::string name, std::string fallback);
// Creates the row when needed; an empty colour removes it from the list.
Result<void> categories_set_color(store::Connection& conn, std::string name, std::string color);

}  // namespace morvane::finance

// recurrings.h: the stored list of recurring payments and the detection that proposes new ones
// (recurring_detect.h) from the transactions of the last 365 days. Detection stores nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "finance/query_rows.h"
#include "finance/records.h"
#include "store/db.h"

namespace morvane::finance {

// Highest confidence first; the rows are read as the reply is written.
Result<QueryRows<Recurring>> recurrings_get_all(store::Connection& conn);
// Stored with confidence 1.0 and as active; an empty `last_seen` is today's UTC date, an empty
// `next_expected` that date plus the interval.
Result<Recurring> recurrings_add(store::Connection& conn, Recurring recurring);
// Replaces the whole table in one transaction; every record gets a new id.
Result<std::vector<Recurring>> recurrings_save(store::Connection& conn, std::vector<Recurring> list);
Result<void> recurrings_toggle(store::Connection& conn, int64_t id, bool active);
// Pattern, category, amount, type, interval, next date and pause; the rest of the row stays.
Result<void> recurrings_update(store::Connection& conn, int64_t id, Recurring recurring);
Result<void> recurrings_delete(store::Connection& conn, int64_t id);
Result<std::vector<Recurring>> recurrings_detect(store::Connection& conn);

}  // namespace morvane::finance

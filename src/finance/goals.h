// goals.h: the savings-goal commands. Goals are stored as sent; the native side computes nothing
// from them. One statement each on the open connection.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "finance/records.h"
#include "store/db.h"

namespace morvane::finance {

// Columns id, name, target, current, deadline, category, skip_months, goal_type (NULL read as
// "save"), milestones.
Goal goal_from_row(store::Row& row);

// Oldest goal first (by id).
Result<std::vector<Goal>> get_all_goals(store::Connection& conn);
// The goal with the new row's id.
Result<Goal> add_goal(store::Connection& conn, Goal goal);
// The goal exactly as received, whether or not a row matched.
Result<Goal> update_goal(store::Connection& conn, Goal goal);
Result<void> delete_goal(store::Connection& conn, int64_t id);

}  // namespace morvane::finance

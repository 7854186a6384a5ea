// budgets.h: the monthly budget of a category (the `budget_monthly` column of its row) and the
// overall budget of a month with a note. Amounts are stored as sent; comparing them with the
// spending is the front end's work. Month budgets go out as generic objects {limit, month, notes}.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "store/db_state.h"

namespace morvane::finance {

// Creates the row (name untrimmed) when needed; no budget clears it.
Result<void> categories_set_budget(store::Connection& conn, std::string name, std::optional<double> budget);
// [name, budget] for each category with a budget, in the table's order.
Result<std::vector<nlohmann::json>> categories_get_budgets(store::Connection& conn);

// The month's budget, or null, also when the read fails (then logged).
Result<std::optional<nlohmann::json>> monthly_budget_get(store::DbState& state, std::string month);
// Replaces the month's row whole; no notes store the empty text.
Result<void> monthly_budget_set(store::Connection& conn, std::string month, double limit_amount,
                                std::optional<std::string> notes);
Result<void> monthly_budget_delete(store::Connection& conn, std::string month);
// Months in descending text order.
Result<std::vector<nlohmann::json>> monthly_budget_list(store::Connection& conn);

}  // namespace morvane::finance

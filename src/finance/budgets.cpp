/*
 * Reads and writes two kinds of budget: a monthly amount per category in
 * categories.budget_monthly, and a limit per month in monthly_budgets. monthly_budget_get and
 * monthly_budget_list build the same limit, month and notes object through monthly_budget. Only
 * monthly_budget_get takes the DbState; it opens its own connection and, after logging a failed
 * query, answers with no value rather than an error.
 */
#include "finance/budgets.h"

#include "finance/failure_log.h"

namespace morvane::finance {
namespace {

nlohmann::json monthly_budget(double limit, std::string month, std::string notes) {
  return nlohmann::json{{"limit", limit}, {"month", std::move(month)}, {"notes", std::move(notes)}};
}

}  // namespace

Result<void> categories_set_budget(store::Connection& conn, std::string name, std::optional<double> budget) {
  // The insert makes sure a row with this name exists before the UPDATE, so setting a budget on a
  // category that was never added still takes effect.
  auto inserted = conn.execute("INSERT OR IGNORE INTO categories (name, budget_monthly) VALUES (?1, NULL)", {name});
  if (!inserted.ok()) return inserted.error();
  auto changed = conn.execute("UPDATE categories SET budget_monthly = ?1 WHERE name = ?2", {budget, name});
  if (!changed.ok()) return changed.error();
  return success();
}

Result<std::vector<nlohmann::json>> categories_get_budgets(store::Connection& conn) {
  return conn.query<nlohmann::json>("SELECT name, budget_monthly FROM categories WHERE budget_monthly IS NOT NULL", {},
                                    [](store::Row& r) {
                                      // Each row becomes a two-element array, name then amount,
                                      // for example ["Rent", 800.0]; the query filters out
                                      // categories without a budget.
                                      return nlohmann::json::array({r.text(0), r.f64(1)});
                                    });
}

Result<std::optional<nlohmann::json>> monthly_budget_get(store::DbState& state, std::string month) {
  auto db_path = log_path_of(state);
  auto conn = store::get_conn(state);
  if (!conn.ok()) return conn.error();
  auto row = (*conn)->query_optional<std::pair<double, std::string>>(
      "SELECT limit_amount, notes FROM monthly_budgets WHERE month = ?1", {month},
      [](store::Row& r) { return std::pair<double, std::string>(r.f64(0), r.text(1)); });
  // A failing query is logged and answered as no budget, so the reply is null rather than an
  // error; a month with no row gives the same null below.
  if (!row.ok()) {
    log_hidden_failure(db_path, "monthly_budget_get", row.error());
    return std::optional<nlohmann::json>();
  }
  if (!row->has_value()) return std::optional<nlohmann::json>();
  return std::optional<nlohmann::json>(monthly_budget((*row)->first, std::move(month), std::move((*row)->second)));
}

Result<void> monthly_budget_set(store::Connection& conn, std::string month, double limit_amount,
                                std::optional<std::string> notes) {
  // Missing notes are stored as an empty string, so get and list return "" for them rather than
  // null.
  auto written = conn.execute("INSERT OR REPLACE INTO monthly_budgets (month, limit_amount, notes) VALUES (?1, ?2, ?3)",
                              {month, limit_amount, notes.value_or("")});
  if (!written.ok()) return written.error();
  return success();
}

Result<void> monthly_budget_delete(store::Connection& conn, std::string month) {
  auto deleted = conn.execute("DELETE FROM monthly_budgets WHERE month = ?1", {month});
  if (!deleted.ok()) return deleted.error();
  return success();
}

Result<std::vector<nlohmann::json>> monthly_budget_list(store::Connection& conn) {
  return conn.query<nlohmann::json>("SELECT month, limit_amount, notes FROM monthly_budgets ORDER BY month DESC", {},
                                    [](store::Row& r) {
                                      // Reading into locals fixes the order of the column reads,
                                      // which function argument evaluation order would leave
                                      // unspecified.
                                      std::string month = r.text(0);
                                      double limit = r.f64(1);
                                      return monthly_budget(limit, std::move(month), r.text(2));
                                    });
}

}  // namespace morvane::finance
